#include "FirmwareLoads.h"

#include "core/ShellOps.h"
#include "firmware/EepromBackup.h"
#include "firmware/SettingsBlock.h"
#include "firmware/TextFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "programmer/AVRLoader.h"

#include <algorithm>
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

}  // namespace

void AVRLoaderAVRProgress(Shell& shell, int maxPosition, int curPosition)
{
    shell.SetProgressMax(maxPosition);
    shell.SetProgressPosition(curPosition);
}

void ActProbe20Execute(StationContext& ctx)
{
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
