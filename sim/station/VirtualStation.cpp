#include "VirtualStation.h"

#include "firmware/SettingsBlock.h"
#include "platform/DataFolder.h"
#include "platform/NewFile.h"
#include "platform/Utf8Path.h"
#include "sim/station/DemoFirmware.h"
#include "upo/UpoLink.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

VirtualStation::VirtualStation(const Scenario& scenario)
    : unit(clock, scenario.unit),
      unitOnStand(unit, stand, clock, scenario.stand),
      supply(clock, stand, scenario.network),
      powerLine(stand, supply, scenario.network),
      netController(clock, powerLine, scenario.network),
      receivers(clock, scenario.receiver)
{
    stand.AttachNetController(&netController);
    unit.SetSurroundings(&unitSurroundings);
    // The unit calls the receiver over the stand's line when it runs its message series.
    unit.SetCommandListener([this](std::uint16_t word, std::uint16_t status) { receivers.Line().UnitCommand(word, status); });
    receivers.Line().ConnectUnit([this] { return unit.RunningCommand() == kUnitSeriesCommand; });
    // Left running, the station polls the unit and the stand for hours: the devices'
    // records stay off unless a test switches them on.
    stand.SetRecording(false);
    unit.SetKeepLog(false);
    programmer.SetKeepLog(false);
    netController.Wire().SetRecording(false);
    // The programmer sits behind a USB serial adapter, as on most stations today: an
    // opening costs about a millisecond, and every reply waits for the next USB frame.
    // An exchange with the unit then takes about 74 ms at 19200 bit/s and 46 ms at
    // 115200 (docs/decisions.md).
    ports.SetAdapterDelays(kAdapterOpeningNs, kAdapterTurnaroundNs);
    // Whichever port the settings name, the simulated programmer is there, and it follows
    // whatever rate the station opens the port at: the settings offer 19200 and 115200 bit/s
    // for the programmer a station has, and the virtual one stands for either. Every byte
    // still takes its wire time at that rate. A test that wants a programmer fixed at one
    // rate attaches it again with that rate.
    for (const char* name : kProgrammerPorts)
        ports.Attach(name, programmer);
    SetProgrammer(scenario.programmer);
    // The virtual station's records stay apart from the real station's.
    files.eepromBackupFolder = JoinPath(StationDataFolder(), "virtual-station/eeprom");
    files.recordsFolder = JoinPath(StationDataFolder(), "virtual-station");
    files.waitingUnitFile = JoinPath(files.recordsFolder, kWaitingUnitFileName);
    // The scenario's calendar and name make a shift of unattended runs repeatable.
    if (scenario.station.calendarStart)
        wallClock.Set(*scenario.station.calendarStart);
    identity.station = scenario.station.name;
    faults_ = scenario.deviceLines;
    PrepareChip(scenario.chip);
    WriteDemoFirmware();
}

bool VirtualStation::Rescript(const Scenario& scenario)
{
    unit.SetScript(scenario.unit);
    unitOnStand.SetScript(scenario.stand);
    supply.SetScript(scenario.network);
    powerLine.SetScript(scenario.network);
    netController.SetScript(scenario.network);
    receivers.SetScript(scenario.receiver);
    SetProgrammer(scenario.programmer);
    faults_ = scenario.deviceLines;
    if (scenario.chip == chip_)
        return false;
    PrepareChip(scenario.chip);
    return true;
}

std::string VirtualStation::FaultsInForce() const
{
    std::string text;
    for (const std::string& line : faults_)
        text += (text.empty() ? "" : "; ") + line;
    return text.empty() ? "нет" : text;
}

void VirtualStation::PutFreshUnit()
{
    PrepareChip(chip_);
    powerLine.ZeroCounts();
    programmer.ZeroCommandCount();
}

void VirtualStation::SetProgrammer(ProgrammerScript script)
{
    programmer.SetSilent(script == ProgrammerScript::Silent);
    // The adapter unplugged: no port to open, and one open fails from now on.
    for (const char* name : kProgrammerPorts)
        ports.SetVanished(name, script == ProgrammerScript::Absent);
}

std::int64_t VirtualStation::WallNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started_).count();
}

void VirtualStation::FollowSettingsOf(const Shell& shell)
{
    receivers.SetConfiguredNumber(
        [&shell] { return static_cast<std::uint32_t>(UpoConfiguredNumber(shell.Settings().EdRQNum)); });
}

VirtualStation::~VirtualStation()
{
    if (!demoFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(PathFromUtf8(demoFolder_), ec);
    }
}

void VirtualStation::PrepareChip(const ChipScript& chip)
{
    chip_ = chip;
    // A chip as it comes to the stand: the test firmware in its flash, so the unit's tests
    // run without a load first; fuses and lock as the working-firmware load leaves them.
    std::fill(mcu.Flash().begin(), mcu.Flash().end(), 0xFF);
    const std::vector<std::uint8_t> test = DemoFirmwareImage(DemoFirmware::Probe20);
    std::copy(test.begin(), test.end(), mcu.Flash().begin());
    mcu.Configuration() = {0x2E, 0xE7, 0xFF, 0xFC};
    mcu.KeepLockThroughErases(chip.lockSurvivesErases);
    // The worn cells went bad after the chip was last written: they hold what it got then.
    mcu.SetStuckCells(chip.stuckFlash, chip.stuckEeprom);

    std::vector<std::uint8_t>& eeprom = mcu.Eeprom();
    if (chip.eeprom == ChipScript::Eeprom::Erased) {
        std::fill(eeprom.begin(), eeprom.end(), 0xFF);
        return;
    }
    // A customer's settings: the factory ones with a few changed, and nothing else.
    EepromImage image{};
    PutDefaultParams(image);
    image[0x2C] = 0x64;
    image[0x2D] = 0x5A;
    image[0x30] = 0x28;
    image[kSettingsChecksum] = SettingsChecksum(image);
    if (chip.eeprom == ChipScript::Eeprom::BadChecksum)
        ++image[kSettingsChecksum];
    std::copy_n(image.begin(), std::min(image.size(), eeprom.size()), eeprom.begin());
}

void VirtualStation::WriteDemoFirmware()
{
    demoFolder_ = CreatePrivateTempFolder("testpn420-demo");
    if (demoFolder_.empty())
        return;  // the loads then ask for files, as on the real station
    try {
        files.fallbackProbe20 = JoinPath(demoFolder_, "Probe20-demo.hex");
        files.fallbackPN420 = JoinPath(demoFolder_, "PN420-demo.hex");
        WriteDemoFirmwareFile(DemoFirmware::Probe20, files.fallbackProbe20);
        WriteDemoFirmwareFile(DemoFirmware::PN420, files.fallbackPN420);
    } catch (const std::exception&) {
        files.fallbackProbe20.clear();
        files.fallbackPN420.clear();
    }
}
