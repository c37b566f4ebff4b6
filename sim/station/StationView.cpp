/*
 * Builds the panel's snapshot by copying values out of the simulated devices. ViewOf starts from
 * an empty view and passes it through one helper per group of devices, each filling its own
 * fields. The station is const, and the levels of the unit's outputs and its running command come
 * from the "Seen" readers, which leave the simulation as it was. The one thing written back is
 * firmwareSeen, a mutable cache that spares comparing the whole flash on every look.
 */
#include "StationView.h"

#include "core/HexText.h"
#include "firmware/SettingsBlock.h"
#include "sim/station/DemoFirmware.h"
#include "sim/station/VirtualStation.h"
#include "stand/Stand.h"

#include <algorithm>

namespace {

using namespace StandBits;

// A stand line: its register, its bit, and whether it is active low.
struct LampLine {
    const char* name;
    std::uint8_t reg;  // kData, kStatus or kControl
    // A mask within the register, not a bit number.
    std::uint8_t bit;
    bool activeLow;
};

// In the order the stand's code and the tests name them: the sensor loops as the unit's
// pins number them (sim/station/UnitOnStand.h), then the switches, then the network lines
// and the unit's outputs.
constexpr LampLine kLampLines[] = {
    {"Шлейф 1", kData, kLoopData1, false},
    {"Шлейф 2", kControl, kLoopControl2, false},
    {"Шлейф 3", kData, kLoopData2, false},
    {"Шлейф 4", kControl, kLoopControl3, true},
    {"Проверка реле", kData, kRelayTest, false},
    {"Ослабление", kData, kAttenuation, false},
    {"Нагрузка 12В", kData, kLoad12V, false},
    {"NetClock", kControl, kNetClock, false},
    {"NetData", kData, kNetData, false},
    {"NetReply", kStatus, kNetReply, false},
    {"Реле телефона", kStatus, kPhoneRelay, false},
    {"IND", kStatus, kInd, false},
};

// Bytes are parted by single spaces, and an empty span gives an empty string, which the view uses
// for "no reply".
std::string HexBytes(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += HexByte(b);
    }
    return text;
}

// "'u' 28": the letter as the protocol's tables write it, then the argument bytes.
std::string ProgrammerCommandText(std::span<const std::uint8_t> command)
{
    // No command yet: the check also keeps command[0] and subspan(1) below within range.
    if (command.empty())
        return {};
    std::string text;
    // Printable ASCII is shown as a quoted letter, other codes as hex: 0x75 0x28 gives "'u' 28",
    // while a first byte of 0x05 is written as a number.
    if (command[0] >= 0x20 && command[0] < 0x7F) {
        text = "'";
        text += static_cast<char>(command[0]);
        text += "'";
    } else {
        text += HexByte(command[0]);
    }
    for (const std::uint8_t b : command.subspan(1)) {
        text += ' ';
        text += HexByte(b);
    }
    return text;
}

// The firmware loads of the virtual station write the demonstration images; anything
// else in the flash (a real firmware file, a load broken off) cannot be told apart here.
std::string FirmwareHeld(const std::vector<std::uint8_t>& flash)
{
    // Other leaves the switch and shares the final return.
    switch (ContentsOfFlash(flash)) {
    case FlashContents::Erased: return "стёрта";
    case FlashContents::TestFirmware: return "тестовая";
    case FlashContents::WorkingFirmware: return "рабочая";
    case FlashContents::Other: break;
    }
    return "другая";
}

bool SettingsValid(const std::vector<std::uint8_t>& eeprom)
{
    // The image has a fixed size, so cells the EEPROM does not supply stay 0xFF, as if erased, and
    // the copy stops at the shorter of the two.
    EepromImage image {};
    image.fill(0xFF);
    std::copy_n(eeprom.begin(), std::min(eeprom.size(), image.size()), image.begin());
    return SettingsBlockValid(image);
}

void ViewStand(const VirtualStation& station, StationView& view)
{
    // The registers are copied once, so all lamps below are worked out from the same values the
    // view shows.
    view.data = station.stand.Data();
    view.control = station.stand.Control();
    view.status = station.stand.StatusRead();
    view.lamps.reserve(std::size(kLampLines));
    for (const LampLine& line : kLampLines) {
        // A register that is neither data nor control is taken as status.
        const std::uint8_t reg = line.reg == kData ? view.data : line.reg == kControl ? view.control : view.status;
        const bool high = (reg & line.bit) != 0;
        // Inverts active-low lines: for loop 4 a clear bit gives high = false against activeLow =
        // true, so the lamp is on.
        const bool level = high != line.activeLow;
        bool now = level;
        // The register is compared along with the bit, because the same mask can mean another line
        // in another register. These two inputs are asked of the unit itself, since the status
        // copy may be older than the present level.
        if (line.bit == kInd && line.reg == kStatus)
            now = station.unitOnStand.IndSeen();
        else if (line.bit == kPhoneRelay && line.reg == kStatus)
            now = station.unitOnStand.PhoneRelaySeen();
        // Lines outside the status register count as outputs, and their read flag stays false. For
        // IND and the phone relay, now and read may differ until the station reads the status
        // again.
        view.lamps.push_back({line.name, line.reg != kStatus, now, line.reg == kStatus && level});
    }
}

void ViewUnit(const VirtualStation& station, StationView& view)
{
    // Zero means no operation is running and leaves the optional unset.
    if (const std::uint16_t running = station.unit.RunningCommandSeen())
        view.runningCommand = running;
    view.lastCommand = station.unit.LastCommand();
    view.lastResult = station.unit.LastResult();
    VirtualStation::FirmwareSeen& seen = station.firmwareSeen;
    // atChange starts empty and so differs from any count, which makes the first look compare the
    // flash.
    if (seen.atChange != station.mcu.FlashChanges()) {
        seen.name = FirmwareHeld(station.mcu.Flash());
        seen.atChange = station.mcu.FlashChanges();
    }
    view.firmware = seen.name;
    // Lock bits 1 and 2 (bits 0 and 1 of the lock byte); programmed reads 0.
    view.locked = (station.mcu.Configuration()[VirtualMcu::Lock] & 0x03) != 0x03;
    view.settingsValid = SettingsValid(station.mcu.Eeprom());
    view.supplyOn = station.supply.Powered();
}

void ViewProgrammer(const VirtualStation& station, StationView& view)
{
    // One name is enough to ask, because SetProgrammer makes all the programmer's ports vanish or
    // return together.
    view.programmerPresent = !station.ports.IsVanished(VirtualStation::kProgrammerPorts[0]);
    // The station may have opened the programmer under any of its names, so each is tried.
    view.programmerOpen = std::any_of(std::begin(VirtualStation::kProgrammerPorts),
                                      std::end(VirtualStation::kProgrammerPorts),
                                      [&station](const char* name) { return station.ports.IsOpen(name); });
    view.programming = station.programmer.Programming();
    view.lastProgrammerCommand = ProgrammerCommandText(station.programmer.LastCommand());
    view.programmerCommands = station.programmer.CommandCount();
}

void ViewNetwork(const VirtualStation& station, StationView& view)
{
    view.controllerConfigured = station.netController.Configured();
    const NetWire::Frame& frame = station.netController.Wire().LastFrame();
    view.lastFrameSent = HexBytes(frame.sent);
    view.lastFrameReturned = HexBytes(frame.reply);
    view.packetsSent = station.powerLine.RequestsSent();
    view.packetsLost = station.powerLine.RequestsLost();
    view.lastTestPacketsSent = station.powerLine.RequestsSentSinceReset();
    view.lastTestPacketsLost = station.powerLine.RequestsLostSinceReset();
}

void ViewReceivers(const VirtualStation& station, StationView& view)
{
    view.receivers.reserve(station.receivers.Count());
    for (std::size_t i = 0; i < station.receivers.Count(); ++i) {
        const VirtualReceiver& r = station.receivers.At(i);
        // Whether a receiver is open is known to the collection by index, not asked of the
        // receiver. The messages are copied, so the view does not depend on the receiver's own
        // list.
        view.receivers.push_back({r.SerialNumber(), station.receivers.IsOpen(i), r.StateByte(),
                                  {r.RecentMessages().begin(), r.RecentMessages().end()}});
    }
}

}  // namespace

// The helpers append to lamps and receivers, so each must run once on a fresh view.
StationView ViewOf(const VirtualStation& station)
{
    StationView view;
    ViewStand(station, view);
    ViewUnit(station, view);
    ViewProgrammer(station, view);
    ViewNetwork(station, view);
    ViewReceivers(station, view);
    view.virtualNs = station.clock.Now();
    view.wallNs = station.WallNs();
    return view;
}
