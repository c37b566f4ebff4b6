#include "FirmwareLoads.h"

#include "core/ShellOps.h"
#include "firmware/EepromBackup.h"
#include "firmware/SettingsBlock.h"
#include "firmware/TextFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "programmer/AVRLoader.h"

#include <algorithm>
#include <optional>
#include <exception>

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
    const std::optional<std::string> answer = ctx.shell.AskUnitNumber();
    if (!answer) {
        ctx.notes.loadCancelled = true;
        ctx.shell.LogLine("Загрузка отменена");
        return false;
    }
    ctx.notes.unitNumber = CleanUnitNumber(*answer);
    if (!ctx.notes.unitNumber->empty())
        ctx.shell.LogLine("Номер УОО: " + *ctx.notes.unitNumber);
    return true;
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
    // Blanks (a scanner's trailing space, a tab made a blank) trimmed, then the length cut.
    kept = TrimBlanks(kept);
    std::size_t end = 0;
    for (std::size_t n = 0; n < kLongestUnitNumber && end < kept.size(); ++n)
        end += SequenceLength(std::string_view(kept).substr(end));
    kept.resize(end);
    return kept;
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
    EepromImage& image = ctx.state.FEepromImage;
    loader.ReadEEPROM(image, static_cast<int>(image.size()));
    BackUp(ctx, image);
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
}

void ActPN420Execute(StationContext& ctx)
{
    Shell& shell = ctx.shell;
    TAVRLoader& loader = ctx.AVRLoader;
    const StationSettings settings = shell.Settings();

    LoadGuard guard(shell);
    shell.SetProgressVisible(true);
    loader.SetPortName(settings.CmBCOM);
    loader.ChipErase();

    EepromImage& image = ctx.state.FEepromImage;
    if (settings.CBSaveEEPROM && !ctx.state.SavedParamsInvalid) {
        shell.LogLine("===Загружаю сохранённые параметры========");
    } else {
        PutDefaultParams(image);
        shell.LogLine("===Загружаю параметры по умолчанию=======");
    }
    std::fill(image.begin(), image.begin() + kSettingsFirst, 0);
    std::fill(image.begin() + kSettingsChecksum + 1, image.end(), 0);
    loader.WriteEEPROM(image, static_cast<int>(image.size()));

    shell.LogLine("===Загружаю рабочую программу============");
    const std::string file = FirmwareFile(shell.Settings().FESetupPN420, ctx.files.fallbackPN420);
    ctx.notes.firmwareFile = file;
    const std::vector<std::string> lines = LoadTextLines(file);
    shell.LogLine(file);
    loader.WriteFlash(lines);

    TFuseItems fuses = WithoutLockBits(loader.GetFuses());
    if (shell.Settings().CBProtect)
        fuses.Include(fLB1).Include(fLB2);
    loader.SetFuses(fuses);
    loader.WriteFuse();
}
