#pragma once
// A whole station in software: the devices of the virtual station on one virtual clock.
//
//   COM1..COM8  the simulated programmer (every name reaches it) with an ATmega16,
//               whose SPI relay reaches the unit running its test firmware
//   LPT 378     the simulated stand, with the network controller on its NetClock,
//               NetData and NetReply lines and the power line from it to the unit
//   USB         the simulated receivers, on the stand's telephone line to the unit
// A scenario says how the unit behaves. Which programmer the station talks to is the
// program's choice: UseSerialPorts puts a real one (or avrprog-sim) in its place.
// The chip comes as a unit that has been through the station before: working fuses,
// locked, a customer's settings block in its EEPROM (the scenario may say otherwise).
// The records of the stand's accesses and of the programmer's and the unit's commands
// are off: a test that looks at them switches them on.
#include "core/Shell.h"
#include "context/StationDevices.h"
#include "sim/clock/VirtualClock.h"
#include "sim/controller/VirtualNetController.h"
#include "sim/link/VirtualSerialPort.h"
#include "sim/power/PowerLine.h"
#include "sim/power/UnitSupply.h"
#include "sim/programmer/McuFromChipTable.h"
#include "sim/programmer/SpiTarget.h"
#include "sim/programmer/VirtualProgrammer.h"
#include "sim/receiver/VirtualReceivers.h"
#include "sim/scenario/Scenario.h"
#include "sim/stand/VirtualStand.h"
#include "sim/station/FirmwareOnChip.h"
#include "sim/station/UnitOnStand.h"
#include "sim/station/UnitSurroundingsOnStand.h"
#include "sim/station/VirtualBeeper.h"
#include "sim/unit/VirtualUnit.h"

#include <chrono>
#include <optional>
#include <string>

class VirtualStation {
public:
    explicit VirtualStation(const Scenario& scenario = {});
    VirtualStation(const VirtualStation&) = delete;
    VirtualStation& operator=(const VirtualStation&) = delete;

    ~VirtualStation();

    // Another scenario while the station runs (the training stand's switches). Each
    // device acts on its part from the next command, byte, frame or request it receives
    // (the unit's result codes from the end of the operation running, that one included;
    // the operator at the supply from the next 3900); the counts its rules go by (a
    // word's arrivals, the requests since switch-on) go on.
    // A changed list of receivers holds at once, or once the receiver the station holds
    // open is closed; a chip that differs from the one in force is a new unit put on the
    // stand, prepared as at start. The station's name and calendar and the operator's lines are no device's:
    // they are left alone, and "programmer real" is the program's choice at start only.
    // Says whether a new unit was put on the stand.
    bool Rescript(const Scenario& scenario);

    // A fresh unit on the stand, as one comes (the chip in force prepared anew: the test
    // firmware, the working fuses and lock, a customer's settings block unless the chip's
    // script says otherwise), and the counters a trainer watches back at zero: the power
    // line's packets and the programmer's commands.
    void PutFreshUnit();

    StationDevices Devices()
    {
        return {clock, stand, beeper, *serialPorts, files, &wallClock, &receivers, identity,
                [this] { return FaultsInForce(); }};
    }
    // The scenario's statements about the devices now in force, "; " between them, or
    // "нет": what the station's records say of the faults the unit met.
    std::string FaultsInForce() const;

    // The receivers take the serial number the station is configured for from the
    // settings the operator's side holds (a receiver without a number of its own).
    void FollowSettingsOf(const Shell& shell);

    // Puts another device on the programmer's SPI relay in place of the unit.
    void AttachUnit(SpiTarget* target) { programmer.AttachTarget(target); }
    // The programmer's COM ports come from elsewhere (a real programmer, or a
    // simulator on a pseudo-terminal) while the rest stays simulated.
    void UseSerialPorts(SerialPortFactory& ports) { serialPorts = &ports; }

    // What the USB serial adapter in front of the programmer adds (see the constructor).
    static constexpr std::int64_t kAdapterOpeningNs = 1'000'000;
    static constexpr std::int64_t kAdapterTurnaroundNs = 1'000'000;
    // The COM port names the simulated programmer answers on.
    static constexpr const char* kProgrammerPorts[] = {"COM1", "COM2", "COM3", "COM4",
                                                       "COM5", "COM6", "COM7", "COM8"};

    // Real time since the station was built.
    std::int64_t WallNs() const;

    // What the view (sim/station/StationView.cpp) last made of the flash, and at which of
    // its changes: the flash is compared again only once it may have changed, as a panel
    // may look at every pump of a whole shift.
    struct FirmwareSeen {
        std::optional<std::uint64_t> atChange;
        std::string name;
    };
    mutable FirmwareSeen firmwareSeen;

    VirtualClock clock;
    VirtualWallClock wallClock{clock};
    VirtualStand stand;
    VirtualBeeper beeper{clock};
    VirtualMcu mcu{UnitChip()};
    VirtualUnit unit;
    // The unit answers the programmer's relay only while its chip runs the test firmware.
    FirmwareOnChip firmwareOnChip{mcu, unit};
    VirtualProgrammer programmer{mcu, &firmwareOnChip};
    // The unit senses the stand's outputs and drives its inputs, as the scenario says.
    UnitOnStand unitOnStand;
    VirtualSerialPortFactory ports{clock};
    // The unit's supply and load, the power line to the unit and the stand's network
    // controller on it; the scenario's "network" says how they behave.
    UnitSupply supply;
    PowerLine powerLine;
    VirtualNetController netController;
    VirtualReceivers receivers;
    // The unit's supply, and the receiver that takes its message series' calls.
    UnitSurroundingsOnStand unitSurroundings{supply, receivers.Line()};
    // Backups of the simulated EEPROM go apart from the real station's; the
    // demonstration firmware lives in a folder of its own while the station runs.
    StationFiles files;
    // The scenario's station name, if it gives one; the rest comes from the system.
    StationIdentity identity;

private:
    void PrepareChip(const ChipScript& chip);
    void SetProgrammer(ProgrammerScript programmer);
    void WriteDemoFirmware();

    ChipScript chip_;  // the chip in force
    std::vector<std::string> faults_;  // the scenario's statements about the devices
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();

    std::string demoFolder_;
    SerialPortFactory* serialPorts = &ports;
};
