#pragma once
// The main window's logic without the window: start-up, the shared run-time state,
// the log and result labels, the dialogs' handlers and the actions. The window (or a
// test's scripted operator) implements Shell and forwards its events here. This is the
// composition root: it owns the devices' users and hands procedures their context.
#include "core/Actions.h"
#include "core/Shell.h"
#include "core/StationState.h"
#include "programmer/AVRLoader.h"
#include "stand/NetController.h"
#include "stand/Stand.h"
#include "context/StationContext.h"
#include "station/RecordingShell.h"
#include "context/StationDevices.h"
#include "station/StationRecords.h"
#include "uoo/UooChannel.h"
#include "upo/UpoLink.h"

#include <functional>
#include <string>
#include <vector>

class Station final : private ActionRunner {
public:
    Station(Shell& shell, StationDevices devices);

    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Start-up: the port driver, the stand's idle state, the counter, the log.
    void FormCreate();
    // The window is going away: the port driver is closed.
    void FormDestroy();

    void LogLine(const std::string& text) { shell_.LogLine(text); }
    void ClearResults();
    void EnableAllActions(bool enabled);
    // Idle-time update of one action: enabled exactly while nothing pumps messages.
    void ActionListUpdate(TActionId action);

    // Progress dialog handlers.
    void SFAbortShow();
    void BtOKClick();
    void BtCancelClick();
    void SFAbortClose();
    // Instruction dialog handler.
    void SFMetodShow();

    // Runs an action's handler from the action list, as its button would. An error that
    // escapes the handler is shown as the program shows any unhandled error, and the
    // window is made usable again. A request that arrives while another action runs is
    // ignored: the actions are locked then anyway.
    void Execute(TActionId action);
    // Runs an action's handler and keeps the record of its end in the verdict journal;
    // an error the handler does not handle passes on.
    void RunAction(const ActionInfo& action) override;
    void BeginUnitRead() override;
    std::optional<UnitSettingsOrigin> UnitOfCopy(const std::string& copy) override;
    bool ActionRunning() const { return running_; }

    // Every journal record as it is handed to the journal, in the order the actions end
    // (a check-all's tests before the check-all): the window's closing lines of an
    // unattended run, and the tests, read the records here.
    void AddRecordListener(std::function<void(const VerdictRecord&)> listener);
    // The unit run the records carry now; empty before the first recorded action.
    const std::string& UnitRun() const { return memory_.unitRun; }
    // Journal records lost since start (neither the journal nor the pending folder took them).
    int LostJournalRecords() const { return journal_.LostRecords(); }

    // Every working-firmware load from now on writes the settings block of this copy of
    // a unit's EEPROM (--eeprom-from); empty: the held block or the factory settings.
    void SetSettingsCopy(std::string file) { memory_.settingsCopy = std::move(file); }
    // "Загрузка PN420 из копии…": one working-firmware load with the settings block of
    // this copy, run as the button runs it.
    void ExecutePN420FromCopy(const std::string& file);

    // Shows an error that no handler caught, as the program's standard error display.
    void ShowException(const std::string& message);
    static std::string ErrorBoxText(const std::string& message);

    StationState& State() { return state_; }
    const StationState& State() const { return state_; }
    Stand& GetStand() { return stand_; }
    Shell& GetShell() { return shell_; }
    TAVRLoader& AVRLoader() { return avrLoader_; }
    UooChannel& Uoo() { return uoo_; }
    NetController& Net() { return net_; }
    UpoLink& Upo() { return upo_; }
    StationContext& Context() { return context_; }
    StationDevices& Devices() { return devices_; }

private:
    StationDevices devices_;
    SystemWallClock systemWallClock_;
    WallClock& wallClock_;
    DayLog dayLog_;
    VerdictJournal journal_;
    RecordingShell recordingShell_;
    Shell& shell_;
    ActionNotes notes_;
    StationState state_;
    Stand stand_;
    TAVRLoader avrLoader_;
    UooChannel uoo_;
    NetController net_;
    NoUpoTransport noReceivers_;
    UpoLink upo_;
    StationMemory memory_;
    StationContext context_;
    bool running_ = false;

    // The unit on the station: from one test-firmware load to the next.
    void BeginUnitRun(std::int64_t startedSeconds, std::string unitNumber);
    int unitRuns_ = 0;
    std::int64_t actionStartedSeconds_ = 0;  // of the recorded action running now
    std::uint32_t programRunTag_;
    // Whose settings block is held and which unit waits for its working firmware, once a
    // load has ended.
    void FollowSettingsBlock(const ActionInfo& action, bool failed);
    // "caption: reason" of each failed action run inside the running one (check-all's tests).
    std::vector<std::string> innerFailures_;
    std::vector<std::function<void(const VerdictRecord&)>> recordListeners_;
};

// Title of the program's own message boxes.
inline constexpr const char* kApplicationTitle = "Программа TestPN420";
