#include "FirmwareLoads.h"

#include "core/ShellOps.h"
#include "core/HexText.h"
#include "firmware/EepromBackup.h"
#include "firmware/SettingsBlock.h"
#include "firmware/SettingsCopy.h"
#include "firmware/TextFile.h"
#include "firmware/WaitingUnit.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "programmer/AVRLoader.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>
#include <span>

namespace {

// The final steps of a load run whatever happened: the actions come back and the
// progress bar goes; an error then goes on to the window's standard display.
class LoadGuard {
public:
    explicit LoadGuard(Shell& shell) : shell_(shell) { EnableAllActions(shell_, false); }
    ~LoadGuard()
    {
        EnableAllActions(shell_, true);
        shell_.SetProgressVisible(false);
    }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    Shell& shell_;
};

std::string FirmwareFile(const std::string& chosen, const std::string& fallback)
{
    return chosen.empty() ? fallback : chosen;
}

TFuseItems WithoutLockBits(TFuseItems fuses)
{
    return fuses.Exclude(fLB1).Exclude(fLB2);
}

// Keeps a copy of what was read on disk; losing the copy must not stop the load (the
// image is still held in memory), but the station reports it once the load has ended.
void BackUp(StationContext& ctx, const EepromImage& image)
{
    if (ctx.files.eepromBackupFolder.empty())
        return;
    try {
        // Named by the records' own calendar, so the name matches the log and the journal.
        WallClock& wall = ctx.wallClock;
        EepromBackup backup(ctx.files.eepromBackupFolder, [&wall] { return EepromBackup::TimeStamp(wall.NowSeconds()); });
        ctx.notes.eepromBackup = backup.Save(image);
    } catch (const std::exception& e) {
        ctx.notes.eepromBackupError = OperatorText(e);
        ctx.shell.LogLine("Копия параметров УОО не сохранена: " + ctx.notes.eepromBackupError);
    }
}

// Length of the well-formed UTF-8 sequence at the start of text; 0 for a broken one.
std::size_t SequenceLength(std::string_view text)
{
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(0);
    std::size_t length = 0;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        length = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4;
    else
        return 0;
    if (text.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and values above U+10FFFF.
    if ((c == 0xE0 && byte(1) < 0xA0) || (c == 0xED && byte(1) > 0x9F) || (c == 0xF0 && byte(1) < 0x90) ||
        (c == 0xF4 && byte(1) > 0x8F))
        return 0;
    return length;
}

bool IsControl(std::string_view character)
{
    const auto c = static_cast<unsigned char>(character[0]);
    if (character.size() == 1)
        return c < 0x20 || c == 0x7F;
    // C1 controls, U+0080..U+009F.
    return character.size() == 2 && c == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

// The question before the load, where the settings ask it: false when the operator
// cancelled it, and then nothing else happens.
bool AskForUnitNumber(StationContext& ctx)
{
    if (!ctx.shell.Settings().AskUnitNumber)
        return true;
    for (;;) {
        const std::optional<std::string> answer = ctx.shell.AskUnitNumber();
        if (!answer) {
            ctx.notes.loadCancelled = true;
            ctx.shell.LogLine("Загрузка отменена");
            return false;
        }
        std::string number = CleanUnitNumber(*answer);
        // A number is never cut: two labels that differ after the limit would become one
        // unit. One too long is refused, and asked for again.
        if (const std::size_t length = UnitNumberLength(number); length > kLongestUnitNumber) {
            ctx.shell.MessageBox("Номер УОО не принят: в нем " + std::to_string(length) +
                                     " символов, а станция хранит номер не длиннее " +
                                     std::to_string(kLongestUnitNumber) + " символов.",
                                 "Номер УОО", TMsgIcon::Warning);
            continue;
        }
        ctx.notes.unitNumber = std::move(number);
        if (!ctx.notes.unitNumber->empty())
            ctx.shell.LogLine("Номер УОО: " + *ctx.notes.unitNumber);
        return true;
    }
}

// ---- Read-back check ("Проверять запись") ----

const std::string kVerifyHeading = "===Проверяю запись=======================";

// The first difference between what was written and what the chip gave back, as the
// error that ends the load.
void CompareReadBack(const char* memory, std::span<const std::uint8_t> written, std::span<const std::uint8_t> read)
{
    const auto [w, r] = std::mismatch(written.begin(), written.end(), read.begin(), read.end());
    if (w == written.end())
        return;
    const auto address = static_cast<std::uint32_t>(w - written.begin());
    throw StationError(std::string("Ошибка проверки записи: ") + memory + ", адрес 0x" + HexWord(address) +
                       ": записано 0x" + HexByte(*w) + ", прочитано 0x" + HexByte(*r));
}

void VerifyEeprom(TAVRLoader& loader, const EepromImage& written)
{
    EepromImage read{};
    loader.ReadEEPROM(read, static_cast<int>(read.size()));
    CompareReadBack("EEPROM", written, read);
}

// The whole flash is compared: after the erase, what the file leaves blank reads 0xFF.
void VerifyFlash(TAVRLoader& loader, const std::vector<std::string>& lines)
{
    const int size = loader.GetSizeFlash();
    std::vector<std::uint8_t> written(static_cast<std::size_t>(size), 0xFF);
    loader.HexToBin(lines, written, size);
    std::vector<std::uint8_t> read(static_cast<std::size_t>(size), 0xFF);
    loader.ReadFlash(read, size);
    CompareReadBack("флэш-память", written, read);
}

// ---- Which settings block the working-firmware load writes ----

struct SettingsChoice {
    enum class Kind { Held, Copy, Factory, Chip };
    explicit SettingsChoice(Kind k) : kind(k) {}
    Kind kind;
    EepromImage copyImage{};  // Copy: the image read from the copy
    std::string copy;         // Held, Copy: the copy the block is kept in, when known
    // The unit whose block this is, whose run the load continues (a unit that waited for
    // this load, or the unit a chosen copy was read from).
    std::optional<UnitSettingsOrigin> waited;
    // The block is held from now on as after the unit's own read (not so for a copy the
    // operator named: the block held stays the unit's that was read).
    bool heldFromNow = false;
};

std::string CalendarText(std::int64_t seconds)
{
    const std::tm local = LocalCalendar(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    return text;
}

SettingsChoice FromCopy(const std::string& path)
{
    SettingsChoice choice(SettingsChoice::Kind::Copy);
    // Named one way in the log, the boxes and the journal, whichever way it was given.
    choice.copy = NativePath(path);
    choice.copyImage = ReadSettingsCopy(choice.copy);
    return choice;
}

SettingsChoice Factory()
{
    return SettingsChoice(SettingsChoice::Kind::Factory);
}

// The most units the question after a new start offers as buttons.
constexpr std::size_t kUnitsOffered = 6;

// What the question says of a unit between its two loads.
std::string UnitLine(const UnitOnRecord& record)
{
    const UnitSettingsOrigin& unit = record.unit;
    if (record.state == UnitState::Reading)
        return UnitNamed(unit) + ": чтение его параметров началось " + CalendarText(unit.readSeconds) +
               " и не закончено; они остались только в EEPROM УОО";
    return UnitNamed(unit) + ": его параметры прочитаны " + CalendarText(unit.readSeconds) +
           " и сохранены в копии\n" + unit.copy;
}

std::string UnitButton(const UnitOnRecord& record, bool alone)
{
    const std::string source = record.state == UnitState::Reading ? " из его EEPROM" : "";
    if (alone)
        return "Записать его параметры" + source;
    const UnitSettingsOrigin& unit = record.unit;
    return "Параметры УОО " + (unit.unitNumber.empty() ? "без номера, прогон " + unit.unitRun : "№ " + unit.unitNumber) +
           source;
}

// After a new start, with nothing read since: every unit between its two loads is named,
// and so is every record that could not be read; the operator says which unit is on the
// stand. No unit and nothing unreadable: the factory settings, as always.
std::optional<SettingsChoice> ChooseWaitingUnit(StationContext& ctx)
{
    const WaitingUnits::Listing listing = WaitingUnits(ctx.files.waitingUnitFile).List();
    for (const WaitingUnits::Unreadable& unreadable : listing.unreadable)
        ctx.shell.LogLine(unreadable.problem);
    if (listing.units.empty() && listing.unreadable.empty())
        return Factory();
    // A box holds a few buttons. The units whose read was cut off come first (their block
    // is in no copy), then the newest waiting ones; the others are counted, their copies
    // being in the menu's list of copies. In the order of their reads.
    std::vector<bool> offered(listing.units.size(), false);
    std::size_t offers = 0;
    for (std::size_t k = 0; k < listing.units.size() && offers < kUnitsOffered; ++k)
        if (listing.units[k].state == UnitState::Reading && !offered[k]) {
            offered[k] = true;
            ++offers;
        }
    for (std::size_t k = listing.units.size(); k-- > 0 && offers < kUnitsOffered;)
        if (!offered[k]) {
            offered[k] = true;
            ++offers;
        }
    std::vector<UnitOnRecord> units;
    for (std::size_t k = 0; k < listing.units.size(); ++k)
        if (offered[k])
            units.push_back(listing.units[k]);
    const std::size_t older = listing.units.size() - units.size();

    std::string text = "Параметры УОО с запуска программы не прочитаны.";
    if (units.size() == 1) {
        text += "\nЗагрузки PN420 ожидает " + UnitLine(units[0]);
    } else if (!units.empty()) {
        text += "\nЗагрузки PN420 ожидают УОО (" + std::to_string(units.size()) + "):";
        for (std::size_t k = 0; k < units.size(); ++k)
            text += "\n" + std::to_string(k + 1) + ") " + UnitLine(units[k]);
        if (older > 0)
            text += "\nЕщё " + std::to_string(older) +
                    " УОО ожидают дольше; их копии - в меню \"Система\", \"Загрузка PN420 из копии…\".";
    }
    for (const WaitingUnits::Unreadable& unreadable : listing.unreadable)
        text += "\nСведения об УОО, ожидающем загрузки PN420, не прочитаны: " + unreadable.problem;
    if (units.size() == 1)
        text += "\n\nЕсли на стенде это УОО, запишите его параметры" +
                std::string(units[0].state == UnitState::Reading ? " из его EEPROM" : " из копии") +
                "; параметры по умолчанию - только для нового УОО.";
    else if (!units.empty())
        text += "\n\nВыберите УОО, которое на стенде; параметры по умолчанию - только для нового УОО.";
    else
        text += "\n\nПараметры по умолчанию - только для нового УОО.";
    std::vector<std::string> buttons;
    for (const UnitOnRecord& unit : units)
        buttons.push_back(UnitButton(unit, units.size() == 1));

    const TSettingsChoice answer = ctx.shell.AskWhichSettings(text, buttons);
    for (const WaitingUnits::Unreadable& unreadable : listing.unreadable)
        if (!unreadable.file.empty())
            ctx.notes.unreadableUnitRecords.push_back(unreadable.file);
    switch (answer.answer) {
    case TSettingsAnswer::Unit: {
        if (answer.unit >= units.size())
            break;
        const UnitOnRecord& chosen = units[answer.unit];
        if (chosen.state == UnitState::Reading) {
            SettingsChoice choice(SettingsChoice::Kind::Chip);
            choice.waited = chosen.unit;
            choice.heldFromNow = true;
            return choice;
        }
        SettingsChoice choice = FromCopy(chosen.unit.copy);
        choice.waited = chosen.unit;
        choice.heldFromNow = true;
        return choice;
    }
    case TSettingsAnswer::Factory:
        return Factory();
    case TSettingsAnswer::Cancel:
        break;
    }
    ctx.notes.unreadableUnitRecords.clear();
    return std::nullopt;
}

// A copy named by the operator (the menu, --eeprom-from): the unit it was read from, by
// the records of the units between their loads or by the journal, is the unit whose run
// the load continues. With units waiting and the copy another unit's, the operator
// confirms, naming both; a run that nobody watches refuses.
std::optional<SettingsChoice> ConfirmCopysUnit(StationContext& ctx, SettingsChoice choice)
{
    const std::vector<UnitOnRecord> waiting = WaitingUnits(ctx.files.waitingUnitFile).List().units;
    for (const UnitOnRecord& record : waiting)
        if (record.state == UnitState::Waiting && NativePath(record.unit.copy) == choice.copy) {
            choice.waited = record.unit;
            return choice;
        }
    std::optional<UnitSettingsOrigin> copysUnit = ctx.runner.UnitOfCopy(choice.copy);
    if (!copysUnit)
        return choice;
    choice.waited = copysUnit;
    if (waiting.empty())
        return choice;
    std::string text = "Копия\n" + choice.copy + "\nснята с " + UnitNamed(*copysUnit) + ".\n";
    if (waiting.size() == 1) {
        text += "Загрузки PN420 ожидает другое УОО: " + UnitNamed(waiting[0].unit) + ".";
    } else {
        text += "Загрузки PN420 ожидают другие УОО:";
        for (const UnitOnRecord& record : waiting)
            text += "\n" + UnitNamed(record.unit);
    }
    text += "\n\nЗапишите параметры из копии, только если на стенде " + UnitNamed(*copysUnit) + ".";
    switch (ctx.shell.AskWhichSettings(text, {"Записать параметры из копии"}).answer) {
    case TSettingsAnswer::Unit:
        return choice;
    case TSettingsAnswer::Factory:
        return Factory();
    case TSettingsAnswer::Cancel:
        break;
    }
    return std::nullopt;
}

// Settled before the chip is touched: nothing reaches the programmer until the block
// to write is known, and a copy that will not do is refused first. Nothing: the
// operator cancelled the load.
std::optional<SettingsChoice> ChooseSettings(StationContext& ctx, const StationSettings& settings)
{
    const StationMemory& memory = ctx.memory;
    if (!memory.settingsCopy.empty())
        return ConfirmCopysUnit(ctx, FromCopy(memory.settingsCopy));
    if (!settings.CBSaveEEPROM)
        return Factory();
    if (!ctx.state.SavedParamsInvalid) {
        const std::optional<UnitSettingsOrigin>& held = memory.heldBlock;
        SettingsChoice heldChoice(SettingsChoice::Kind::Held);
        if (held)
            heldChoice.copy = held->copy;
        // The block read by this unit's own test-firmware load.
        if (!held || held->unitRun == memory.unitRun)
            return heldChoice;
        // A test-firmware load since then never read this unit's block: the one held is
        // an earlier unit's.
        const std::string text = "Сохраненные параметры прочитаны из другого УОО: " + UnitNamed(*held) + ", " +
                                 CalendarText(held->readSeconds) +
                                 ".\nПараметры УОО, которое на стенде сейчас (прогон " + memory.unitRun +
                                 "), не прочитаны.\n\nЕсли на стенде то же УОО, запишите его параметры; "
                                 "параметры по умолчанию - только для нового УОО.";
        switch (ctx.shell.AskWhichSettings(text, {"Записать его параметры"}).answer) {
        case TSettingsAnswer::Unit:
            // The unit on the stand is the one read: the load continues its run.
            heldChoice.waited = *held;
            return heldChoice;
        case TSettingsAnswer::Factory:
            return Factory();
        case TSettingsAnswer::Cancel:
            break;
        }
        return std::nullopt;
    }
    // Nothing held since the program started: units read before a restart may still wait.
    return ChooseWaitingUnit(ctx);
}

}  // namespace

std::string CleanUnitNumber(std::string_view text)
{
    std::string kept;
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        if (length == 0) {
            text.remove_prefix(1);
            continue;
        }
        const std::string_view character = text.substr(0, length);
        text.remove_prefix(length);
        if (IsControl(character))
            continue;
        kept += character;
    }
    // Blanks (a scanner's trailing space, a tab made a blank) trimmed.
    return TrimBlanks(kept);
}

std::size_t UnitNumberLength(std::string_view number)
{
    std::size_t characters = 0;
    while (!number.empty()) {
        const std::size_t length = SequenceLength(number);
        number.remove_prefix(length ? length : 1);
        ++characters;
    }
    return characters;
}

void AVRLoaderAVRProgress(Shell& shell, int maxPosition, int curPosition)
{
    shell.SetProgressMax(maxPosition);
    shell.SetProgressPosition(curPosition);
}

void ActProbe20Execute(StationContext& ctx)
{
    if (!AskForUnitNumber(ctx))
        return;
    Shell& shell = ctx.shell;
    TAVRLoader& loader = ctx.AVRLoader;
    ClearResults(shell, ctx.state);

    LoadGuard guard(shell);
    // On disk before the chip is touched: a read cut off here (a crash, a power cut)
    // leaves the unit's block in its EEPROM alone, and the next working load asks.
    ctx.runner.BeginUnitRead();
    loader.SetPortName(shell.Settings().CmBCOM);
    loader.ChipErase();

    // A chip that still shows a lock bit after the erase is erased once more.
    const TFuseItems designed = loader.GetFuses();
    loader.ReadFuse();
    if (loader.GetFuses().Contains(fLB1) || loader.GetFuses().Contains(fLB2))
        loader.ChipErase();
    loader.SetFuses(designed);

    shell.LogLine("===Сохраняю установленные параметры======");
    shell.SetProgressVisible(true);
    // Read whole or not at all: a read cut off halfway leaves the image and its flag as
    // the last whole read left them, never half of one unit's block and half another's.
    EepromImage read{};
    loader.ReadEEPROM(read, static_cast<int>(read.size()));
    ctx.notes.eepromReadSeconds = ctx.wallClock.NowSeconds();
    BackUp(ctx, read);
    // A good block whose copy could not be kept would live in memory alone, and a crash
    // would lose it: the load stops before the test firmware, the block stays in the
    // unit's EEPROM, and the unit stays on record as read but not kept.
    if (SettingsBlockValid(read) && !ctx.notes.eepromBackupError.empty())
        throw StationError("Копия EEPROM не сохранена: " + ctx.notes.eepromBackupError +
                           "\nТестовая программа не загружена: параметры УОО остались только в его EEPROM. "
                           "Устраните причину и повторите загрузку Probe20.");
    EepromImage& image = ctx.state.FEepromImage;
    image = read;
    ctx.notes.eepromRead = true;
    if (SettingsBlockValid(image)) {
        ctx.state.SavedParamsInvalid = false;
    } else {
        shell.LogLine("Невозможно сохранить параметры");
        ctx.state.SavedParamsInvalid = true;
    }

    shell.LogLine("===Загружаю тестовую программу===========");
    const std::string file = FirmwareFile(shell.Settings().FESetupProbe20, ctx.files.fallbackProbe20);
    ctx.notes.firmwareFile = file;
    const std::vector<std::string> lines = LoadTextLines(file);
    shell.LogLine(file);

    // Programming mode is off between the component's operations, so changing the set
    // here leaves the link as it is.
    loader.SetFuses(WithoutLockBits(loader.GetFuses()));
    loader.WriteFuse();
    loader.WriteFlash(lines);
    if (shell.Settings().VerifyWrites) {
        shell.LogLine(kVerifyHeading);
        VerifyFlash(loader, lines);
    }
}

void ActPN420Execute(StationContext& ctx)
{
    Shell& shell = ctx.shell;
    TAVRLoader& loader = ctx.AVRLoader;
    const StationSettings settings = shell.Settings();

    const std::optional<SettingsChoice> choice = ChooseSettings(ctx, settings);
    if (!choice) {
        ctx.notes.loadCancelled = true;
        shell.LogLine("Загрузка отменена");
        return;
    }

    LoadGuard guard(shell);
    shell.SetProgressVisible(true);
    loader.SetPortName(settings.CmBCOM);
    // A unit whose read was cut off: its block is taken from its own EEPROM before the
    // erase, kept in a copy, and written back whole.
    EepromImage fromChip{};
    if (choice->kind == SettingsChoice::Kind::Chip) {
        shell.LogLine("===Читаю параметры из EEPROM УОО=========");
        loader.ReadEEPROM(fromChip, static_cast<int>(fromChip.size()));
        if (!SettingsBlockValid(fromChip))
            throw StationError("В EEPROM УОО нет верных параметров: " + UnitNamed(*choice->waited) +
                               " не записано, загрузка остановлена.");
        BackUp(ctx, fromChip);
        if (!ctx.notes.eepromBackupError.empty())
            throw StationError("Копия EEPROM не сохранена: " + ctx.notes.eepromBackupError +
                               "\nЗагрузка остановлена: параметры УОО остались только в его EEPROM.");
    }
    ctx.notes.continuedUnit = choice->waited;
    loader.ChipErase();

    // A copy's block goes to the chip without taking the place of the one held: a later
    // load of the unit the station read keeps writing that unit's own.
    EepromImage fromCopy{};
    EepromImage& image = choice->kind == SettingsChoice::Kind::Copy   ? fromCopy
                         : choice->kind == SettingsChoice::Kind::Chip ? fromChip
                                                                      : ctx.state.FEepromImage;
    switch (choice->kind) {
    case SettingsChoice::Kind::Copy:
        std::copy(choice->copyImage.begin() + kSettingsFirst, choice->copyImage.begin() + kSettingsChecksum + 1,
                  image.begin() + kSettingsFirst);
        shell.LogLine("===Загружаю сохранённые параметры========");
        shell.LogLine("Параметры из копии " + choice->copy);
        if (choice->waited)
            shell.LogLine("Параметры " + UnitNamed(*choice->waited));
        break;
    case SettingsChoice::Kind::Held:
        shell.LogLine("===Загружаю сохранённые параметры========");
        break;
    case SettingsChoice::Kind::Chip:
        shell.LogLine("===Загружаю сохранённые параметры========");
        shell.LogLine("Параметры из копии " + ctx.notes.eepromBackup);
        break;
    case SettingsChoice::Kind::Factory:
        PutDefaultParams(image);
        shell.LogLine("===Загружаю параметры по умолчанию=======");
        break;
    }
    ctx.notes.eepromRestoredFrom = choice->kind == SettingsChoice::Kind::Factory ? std::string()
                                   : choice->kind == SettingsChoice::Kind::Chip  ? ctx.notes.eepromBackup
                                                                                 : choice->copy;
    std::fill(image.begin(), image.begin() + kSettingsFirst, 0);
    std::fill(image.begin() + kSettingsChecksum + 1, image.end(), 0);
    // The unit that waited is the one on the stand now: its block is held from here on,
    // so a load run again writes it without a question, as after its own read.
    if (choice->waited && choice->heldFromNow) {
        ctx.state.FEepromImage = image;
        ctx.state.SavedParamsInvalid = false;
        UnitSettingsOrigin held = *choice->waited;
        held.copy = ctx.notes.eepromRestoredFrom;
        ctx.memory.heldBlock = held;
    }
    loader.WriteEEPROM(image, static_cast<int>(image.size()));

    shell.LogLine("===Загружаю рабочую программу============");
    const std::string file = FirmwareFile(shell.Settings().FESetupPN420, ctx.files.fallbackPN420);
    ctx.notes.firmwareFile = file;
    const std::vector<std::string> lines = LoadTextLines(file);
    shell.LogLine(file);
    loader.WriteFlash(lines);
    // Before the lock: a chip that fails the check is left unlocked, to be loaded again.
    if (settings.VerifyWrites) {
        shell.LogLine(kVerifyHeading);
        VerifyEeprom(loader, image);
        VerifyFlash(loader, lines);
    }

    TFuseItems fuses = WithoutLockBits(loader.GetFuses());
    if (shell.Settings().CBProtect)
        fuses.Include(fLB1).Include(fLB2);
    loader.SetFuses(fuses);
    loader.WriteFuse();
}
