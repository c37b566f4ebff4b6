#include "Station.h"

#include "core/Sha256.h"
#include "core/ShellOps.h"
#include "firmware/FirmwareLoads.h"
#include "firmware/TextFile.h"
#include "firmware/WaitingUnit.h"
#include "platform/RegularFile.h"
#include "platform/StationError.h"
#include "platform/StationIdentity.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "station/ActionTable.h"
#include "station/SettingsCopies.h"
#include "station/StationActions.h"

#include <cstdio>
#include <exception>
#include <random>
#include <utility>

namespace {

// The fingerprint of a firmware file for the journal; empty when there is none to read.
std::string FileSha256(const std::string& path)
{
    if (path.empty())
        return {};
    try {
        return Sha256Hex(ReadRegularFile(path, kLargestFirmwareFile));
    } catch (const std::exception&) {
        return {};
    }
}

// The journal's month files go to the folder of the settings, or journal/ in the data
// folder; records that cannot reach it wait in the data folder.
JournalPlace JournalPlaceOf(const StationFiles& files, const std::string& station)
{
    if (files.recordsFolder.empty() && files.journalFolder.empty())
        return {};
    JournalPlace place;
    place.station = station;
    place.folder = files.journalFolder.empty() ? JoinPath(files.recordsFolder, "journal") : files.journalFolder;
    place.pendingFolder = JoinPath(files.recordsFolder.empty() ? files.journalFolder : files.recordsFolder,
                                   "journal-pending");
    place.installation = InstallationId(files.recordsFolder);
    return place;
}

// What the records say of who and what runs the station: what the devices bring, the
// rest from the system and the build, so the real station needs no wiring for it.
StationDevices WithIdentity(StationDevices devices)
{
    StationIdentity& id = devices.identity;
    if (id.station.empty())
        id.station = StationHostName();
    if (id.station.empty())
        id.station = "station";  // a system that does not tell its name: the unit runs still need one
    if (id.operatorName.empty())
        id.operatorName = StationUserName();
    if (id.programVersion.empty())
        id.programVersion = ProgramVersion();
    return devices;
}

// "STATION-YYYYMMDD-HHMMSS-N-xxxxxxxx": the time and count tell a reader the order; the
// program run's own random tag keeps two runs apart that start in one second, and two
// stations that were cloned with one host name.
std::string UnitRunId(const std::string& station, std::int64_t startedSeconds, int number, std::uint32_t tag)
{
    const LocalTime t = LocalTimeOf(startedSeconds);
    char text[64];
    std::snprintf(text, sizeof text, "-%04d%02d%02d-%02d%02d%02d-%d-%08x", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, number, static_cast<unsigned>(tag));
    return station + text;
}

std::uint32_t ProgramRunTag()
{
    std::random_device entropy;
    return static_cast<std::uint32_t>(entropy());
}

// Check-all's own reason: each of its failed tests, in the order they ran.
std::string JoinedFailures(const std::vector<std::string>& failures)
{
    std::string text;
    for (const std::string& failure : failures)
        text += (text.empty() ? "" : "; ") + failure;
    return text;
}

const char* const kStartupInstructions[] = {
    "LPT порт должен находиться в режиме SPP/EPP",
    "Исходное положение переключателей:",
    "  'Линия' - включен",
    "  'Затухание' - выключен",
    "  'Вызов' - выключен",
    "  'Нагрузка' - выключен",
    "Блок питания должен быть выключен",
    "УОО должно быть включено",
    "===========================================",
};

}  // namespace

Station::Station(Shell& shell, StationDevices devices)
    : devices_(WithIdentity(std::move(devices))),
      wallClock_(devices_.wallClock ? *devices_.wallClock : systemWallClock_),
      // A record that cannot be written is said in the window's log only.
      dayLog_(devices_.files.recordsFolder, wallClock_, [&shell](const std::string& line) { shell.LogLine(line); }),
      journal_(JournalPlaceOf(devices_.files, devices_.identity.station),
               [this](const std::string& line) { shell_.LogLine(line); }),
      recordingShell_(shell, dayLog_),
      shell_(recordingShell_),
      stand_(devices_.hard, devices_.clock, state_.FLptBase, state_.FNsPerTick),
      avrLoader_(devices_.ports, devices_.clock),
      uoo_(avrLoader_, shell_, state_, devices_.clock),
      net_(stand_, devices_.clock, shell_, state_),
      upo_(devices_.receivers ? *devices_.receivers : noReceivers_, shell_, state_, devices_.clock),
      context_{shell_, state_, devices_.clock, stand_, avrLoader_, uoo_, net_,
               devices_.files, kActionList, *this, notes_, upo_, wallClock_, memory_},
      programRunTag_(ProgramRunTag())
{
    // The programmer as the station is built: an ATmega16 whose signature is not
    // insisted on, the fuse and lock bits the working firmware needs, 115200 bit/s.
    avrLoader_.SetChipType(ctMEGA16);
    avrLoader_.SetIgnoreSignature(true);
    avrLoader_.SetFuses({fLB2, fLB1, fSUT0, fBODEN, fBODLEV, fCKOPT, fWDTON, fEESAVE});
    avrLoader_.SetBaudRate(115200);
    avrLoader_.SetOnAVRProgress([this](TAVRLoader*, int maxPosition, int curPosition) {
        AVRLoaderAVRProgress(shell_, maxPosition, curPosition);
    });
}

void Station::FormCreate()
{
    devices_.hard.OpenDriver();
    const bool driverActive = devices_.hard.ActiveHW();
    if (!driverActive) {
        // The driver says more where it can (a library of the wrong width, say).
        const std::string problem = devices_.hard.DriverProblem();
        shell_.MessageBox(problem.empty() ? "Драйвер ввода-вывода не найден" : problem, "Ошибка", TMsgIcon::Error);
        shell_.Terminate();
    }

    TakeLptBaseFromSettings(context_);

    // Without the driver there is no port to touch.
    if (driverActive)
        stand_.StandInit();

    state_.FUpoHandle = kInvalidHandle;

    std::int64_t frequency = 0;
    if (!devices_.clock.QueryFrequency(frequency) || frequency <= 0) {
        state_.FNsPerTick = 1;
        shell_.MessageBox("Таймер не найден", "Ошибка", TMsgIcon::Error);
        shell_.Terminate();
    } else {
        state_.FNsPerTick = 1'000'000'000 / frequency;
    }
    // A counter faster than 1 GHz divides to 0; the busy-wait needs at least 1.
    if (state_.FNsPerTick < 1)
        state_.FNsPerTick = 1;

    state_.FAbortRequested = 0;
    state_.FPumpMessages = false;

    for (const char* line : kStartupInstructions)
        LogLine(line);
}

void Station::FormDestroy()
{
    devices_.hard.CloseDriver();
}

void Station::ClearResults()
{
    ::ClearResults(shell_, state_);
}

void Station::EnableAllActions(bool enabled)
{
    ::EnableAllActions(shell_, enabled);
}

void Station::ActionListUpdate(TActionId action)
{
    shell_.SetActionEnabled(action, !state_.FPumpMessages);
}

void Station::SFAbortShow()
{
    // The window copies the caption to its title and focuses OK; the answer is ours.
    state_.FAbortRequested = 0;
    state_.FPumpMessages = true;
}

void Station::BtOKClick()
{
    state_.FPumpMessages = false;
    state_.FAbortRequested = 1;
    shell_.HideAbort();
}

void Station::BtCancelClick()
{
    state_.FPumpMessages = false;
    state_.FAbortRequested = 2;
    shell_.HideAbort();
}

void Station::SFAbortClose()
{
    state_.FPumpMessages = false;
    state_.FAbortRequested = 2;
    shell_.SetAbortOkEnabled(false);
}

void Station::SFMetodShow()
{
    devices_.beeper.Beep(1000, 200);
}

void Station::Execute(TActionId action)
{
    const ActionHandler handler = ActionInfoOf(action).handler;
    if (running_ || !handler)
        return;
    running_ = true;
    try {
        RunAction(ActionInfoOf(action));
    } catch (const std::exception& e) {
        running_ = false;
        ShowException(OperatorText(e));
        // Whatever the handler left behind, the operator must be able to go on.
        state_.FPumpMessages = false;
        shell_.HideAbort();
        EnableAllActions(true);
        return;
    }
    running_ = false;
}

void Station::RunAction(const ActionInfo& action)
{
    if (!action.handler)
        return;
    if (action.kind == ActionKind::Command) {
        action.handler(context_);
        return;
    }
    VerdictRecord record;
    record.startedSeconds = wallClock_.NowSeconds();
    const std::int64_t outerStarted = std::exchange(actionStartedSeconds_, record.startedSeconds);
    record.action = action.name;
    record.caption = action.caption;
    // Where and with what: the settings the action starts with.
    const StationSettings settings = shell_.Settings();
    record.programmerPort = settings.CmBCOM;
    record.receiverNumber = TrimBlanks(settings.EdRQNum);
    record.station = devices_.identity.station;
    record.operatorName = devices_.identity.operatorName;
    record.programVersion = devices_.identity.programVersion;
    // A station started with a unit already on it: its run begins with the first record.
    // The test-firmware load begins a new one once it has not been cancelled.
    if (memory_.unitRun.empty() && action.id != TActionId::ActProbe20)
        BeginUnitRun(record.startedSeconds, {});
    const std::int64_t startedNs = devices_.clock.NowNs();
    // The actions that run inside this one (check-all's tests) keep notes of their own;
    // this action's notes and failures come back once they have ended.
    ActionNotes outerNotes = std::exchange(notes_, {});
    std::vector<std::string> outerFailures = std::exchange(innerFailures_, {});
    const auto restoreOuter = [&] {
        notes_ = std::move(outerNotes);
        innerFailures_ = std::move(outerFailures);
        actionStartedSeconds_ = outerStarted;
    };
    recordingShell_.ForgetError();
    // The EEPROM copy is the one thing the station must never lose silently: a copy that
    // could not be kept is an error of its own, shown once the load itself has ended.
    const auto backupFailure = [&] {
        return notes_.eepromBackupError.empty() ? std::string()
                                                : ErrorBoxText("Копия EEPROM не сохранена: " + notes_.eepromBackupError);
    };
    const auto finish = [&](const std::string& escaped) {
        if (notes_.loadCancelled)
            return;  // the operator cancelled before anything was done: no record, the run goes on
        if (action.id == TActionId::ActProbe20 && !notes_.unitRunBegun)
            BeginUnitRun(record.startedSeconds, notes_.unitNumber.value_or(""));
        // The unit that waited for this working load is the one on the stand: its run goes on.
        if (notes_.continuedUnit) {
            memory_.unitRun = notes_.continuedUnit->unitRun;
            memory_.unitNumber = notes_.continuedUnit->unitNumber;
        }
        record.unitRun = memory_.unitRun;
        record.unitNumber = memory_.unitNumber;
        FollowSettingsBlock(action, !escaped.empty());
        record.programmerId = memory_.programmerId;
        if (devices_.faultsInForce)
            record.standFaults = devices_.faultsInForce();
        record.durationSeconds = static_cast<double>(devices_.clock.NowNs() - startedNs) / 1e9;
        record.error = escaped.empty() ? recordingShell_.LastError() : escaped;
        const bool failed = !record.error.empty();
        bool verdictFailed = failed;
        if (action.label) {
            const std::string label = shell_.ResultText(*action.label);
            record.verdict = label.empty() ? "Ошибка" : label;
            verdictFailed = record.verdict != "Верно";
        } else {
            record.verdict = failed ? "не выполнено" : "выполнено";
        }
        if (!notes_.eepromBackupError.empty()) {
            record.verdict += ", копия EEPROM не сохранена";
            if (!failed)
                record.error = backupFailure();
            verdictFailed = true;
        }
        if (verdictFailed) {
            // The error box says it best; then what the procedure knows; then the last
            // line of the log that told the operator.
            if (!innerFailures_.empty())
                record.reason = JoinedFailures(innerFailures_);
            else if (!record.error.empty())
                record.reason = record.error;
            else if (!notes_.reason.empty())
                record.reason = notes_.reason;
            else
                record.reason = recordingShell_.LastToldLine();
            outerFailures.push_back(record.caption + ": " + record.reason);
        }
        record.firmwareFile = notes_.firmwareFile;
        record.firmwareSha256 = FileSha256(notes_.firmwareFile);
        // A working-firmware load names the copy whose block it wrote back.
        record.eepromBackup = action.id == TActionId::ActPN420 ? notes_.eepromRestoredFrom : notes_.eepromBackup;
        record.unitResultCode = notes_.unitResultCode;
        record.packetsSent = notes_.packetsSent;
        record.packetsLost = notes_.packetsLost;
        record.faultyMessages = notes_.faultyMessages;
        record.seParam = notes_.seParam;
        record.adjustmentOutcome = notes_.adjustmentOutcome;
        journal_.Record(record);
        for (const auto& listener : recordListeners_)
            listener(record);
    };
    try {
        action.handler(context_);
    } catch (const std::exception& e) {
        finish(ErrorBoxText(OperatorText(e)));  // the Ошибка column holds the box as shown
        restoreOuter();
        throw;
    }
    finish({});
    const std::string backupText = backupFailure();
    restoreOuter();
    if (!backupText.empty())
        shell_.MessageBox(backupText, kApplicationTitle, TMsgIcon::Error);
}

void Station::BeginUnitRun(std::int64_t startedSeconds, std::string unitNumber)
{
    memory_.unitRun = UnitRunId(devices_.identity.station, startedSeconds, ++unitRuns_, programRunTag_);
    memory_.unitNumber = std::move(unitNumber);
}

void Station::BeginUnitRead()
{
    BeginUnitRun(actionStartedSeconds_, notes_.unitNumber.value_or(""));
    notes_.unitRunBegun = true;
    const WaitingUnits units(devices_.files.waitingUnitFile);
    // The unit read before in this program keeps waiting for its working firmware, and
    // the log says so (unless it is this one, read again under its number).
    const std::optional<UnitSettingsOrigin>& held = memory_.heldBlock;
    if (held && !held->copy.empty() && (held->unitNumber.empty() || held->unitNumber != memory_.unitNumber))
        for (const UnitOnRecord& other : units.List().units)
            if (other.unit.unitRun == held->unitRun)
                shell_.LogLine(UnitNamed(other.unit) + " ожидает загрузки PN420");
    try {
        units.BeginRead({memory_.unitRun, memory_.unitNumber, {}, wallClock_.NowSeconds()});
    } catch (const std::exception& e) {
        throw StationError("Сведения о чтении УОО не сохранены: " + OperatorText(e) +
                           "\nЗагрузка остановлена, в программатор ничего не отправлено.");
    }
}

std::optional<UnitSettingsOrigin> Station::UnitOfCopy(const std::string& copy)
{
    const SettingsCopyEntry entry = DescribeSettingsCopy(copy, JournalFoldersOf(devices_.files));
    if (!entry.named || entry.unitRun.empty())
        return std::nullopt;
    return UnitSettingsOrigin{entry.unitRun, entry.unitNumber, copy, 0};
}

void Station::FollowSettingsBlock(const ActionInfo& action, bool failed)
{
    const WaitingUnits units(devices_.files.waitingUnitFile);
    const auto tell = [this](const std::exception& e) {
        shell_.LogLine("Сведения об УОО, ожидающем загрузки PN420, не сохранены: " + OperatorText(e));
    };
    try {
        if (action.id == TActionId::ActProbe20 && notes_.eepromRead) {
            // The block read is this unit's now; a valid one, kept in a copy, waits for the
            // working firmware across a restart. An invalid one leaves nothing to wait for.
            if (state_.SavedParamsInvalid) {
                memory_.heldBlock.reset();
                units.End(memory_.unitRun);
                return;
            }
            memory_.heldBlock = UnitSettingsOrigin{memory_.unitRun, memory_.unitNumber, notes_.eepromBackup,
                                                   notes_.eepromReadSeconds};
            if (notes_.eepromBackup.empty()) {
                units.End(memory_.unitRun);  // no copy folder: nothing kept on disk
                return;
            }
            units.Keep(*memory_.heldBlock);
            // The same unit read before under its number waits no more: this read replaces it.
            if (!memory_.unitNumber.empty())
                for (const UnitOnRecord& other : units.List().units)
                    if (other.unit.unitNumber == memory_.unitNumber && other.unit.unitRun != memory_.unitRun)
                        units.End(other.unit.unitRun);
        } else if (action.id == TActionId::ActPN420 && !failed) {
            // The unit has its working firmware and its settings. A run it replaced (the
            // operator said another unit is on the stand) keeps its record: that unit's
            // block is still to be written.
            units.End(memory_.unitRun);
            for (const std::string& file : notes_.unreadableUnitRecords)
                units.SetAside(file);
        }
    } catch (const std::exception& e) {
        tell(e);
    }
}

void Station::ExecutePN420FromCopy(const std::string& file)
{
    const std::string before = std::exchange(memory_.settingsCopy, file);
    Execute(TActionId::ActPN420);
    memory_.settingsCopy = before;
}

void Station::AddRecordListener(std::function<void(const VerdictRecord&)> listener)
{
    recordListeners_.push_back(std::move(listener));
}

std::string Station::ErrorBoxText(const std::string& message)
{
    // The standard display ends a message with a full stop unless it ends in punctuation.
    std::string text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void Station::ShowException(const std::string& message)
{
    shell_.MessageBox(ErrorBoxText(message), kApplicationTitle, TMsgIcon::Error);
}
