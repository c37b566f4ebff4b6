#pragma once
// Everything the station's logic needs of the operator's side: the log, the result
// labels, the progress and instruction dialogs, message boxes, the actions, the
// progress bar, the settings controls and the pumping of pending messages.
// The Qt window implements it; the tests implement it with a scripted operator.
#include "core/Actions.h"
#include "core/Settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class TMsgIcon { None, Error, Warning, Information, Question };
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The answer to the question which settings block the working-firmware load writes:
// the unit's own (the one the question names), the factory settings, or nothing at all.
enum class TSettingsAnswer { Unit, Factory, Cancel };

// The answer with the unit it chose, where the question offers several: `unit` is the
// index of the unit's button among those offered.
struct TSettingsChoice {
    TSettingsChoice(TSettingsAnswer a = TSettingsAnswer::Cancel, std::size_t u = 0) : answer(a), unit(u) {}
    TSettingsAnswer answer;
    std::size_t unit;

    bool operator==(const TSettingsChoice&) const = default;
};

// Modal results and message-box answers, with the values the dialogs have always used.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

class Shell {
public:
    virtual ~Shell() = default;

    virtual void LogLine(const std::string& text) = 0;

    virtual void SetResultText(TResultLabel label, const std::string& text) = 0;
    virtual std::string ResultText(TResultLabel label) const = 0;

    // The progress dialog. ShowAbort shows it modeless; showing it runs the window's
    // show handler (Station::SFAbortShow). HideAbort does nothing while it runs modal.
    virtual void SetAbortCaption(const std::string& caption) = 0;
    virtual void SetAbortInfo(const std::string& text) = 0;
    virtual void SetAbortOkEnabled(bool enabled) = 0;
    virtual bool AbortOkEnabled() const = 0;
    // The OK button's caption ("OK"; "Верно" where the operator confirms a measurement).
    virtual void SetAbortOkCaption(const std::string& caption) = 0;
    virtual void ShowAbort() = 0;
    virtual void HideAbort() = 0;
    virtual int ShowAbortModal() = 0;

    // The instruction dialog, only ever shown modal.
    virtual void SetMetodText(const std::string& text) = 0;
    virtual int ShowMetodModal() = 0;

    virtual int MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                           TMsgButtons buttons = TMsgButtons::Ok) = 0;

    // Lets the window handle what is pending (dialog buttons among it), then returns.
    virtual void ProcessMessages() = 0;

    virtual void SetActionEnabled(TActionId action, bool enabled) = 0;
    virtual bool ActionEnabled(TActionId action) const = 0;

    virtual void SetProgressVisible(bool visible) = 0;
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgressPosition(int position) = 0;

    // The settings as their controls hold them now.
    virtual StationSettings Settings() const = 0;
    // Puts a corrected base address back into its edit.
    virtual void SetLptText(const std::string& text) = 0;
    // Runs the settings dialog modal until the operator closes it.
    virtual void ShowSetupModal() = 0;

    // Closes the main window (the settings are saved on the way).
    virtual void CloseMainWindow() = 0;
    // Ends the program as soon as its message loop runs.
    virtual void Terminate() = 0;

    // Asks the operator for the unit's number before the test-firmware load, where the
    // settings say so (StationSettings::AskUnitNumber): the text entered, maybe empty
    // (typed or from a bar-code scanner), or nothing when the operator cancelled.
    virtual std::optional<std::string> AskUnitNumber() = 0;

    // Asks, before the working-firmware load touches the chip, which settings block to
    // write when the one at hand may not be this unit's. `text` names the units; `units`
    // holds one button for each unit whose block may be written (none: only the factory
    // settings or nothing). "Отмена" is the default answer, and the only one of a run
    // that nobody watches.
    virtual TSettingsChoice AskWhichSettings(const std::string& text, const std::vector<std::string>& units) = 0;
};
