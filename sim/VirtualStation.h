#pragma once
// A whole station in software: the devices of the virtual station on one virtual clock.
//
//   COM1..COM8  the simulated programmer (every name reaches it) with an ATmega16,
//               whose SPI relay reaches the unit running its test firmware
//   LPT 378     the simulated stand
// A scenario says how the unit behaves; it can also keep the programmer real.
// The chip comes as a unit that has been through the station before: working fuses,
// locked, a customer's settings block in its EEPROM (the scenario may say otherwise).
#include "station/StationDevices.h"
#include "platform/SerialPortPosix.h"
#include "sim/McuFromChipTable.h"
#include "sim/Scenario.h"
#include "sim/SimSerialPort.h"
#include "sim/SimulatedProgrammer.h"
#include "sim/SimulatedUnit.h"
#include "sim/SpiTarget.h"
#include "sim/VirtualClock.h"
#include "sim/VirtualStand.h"

#include <memory>
#include <vector>

// A beeper that makes no sound but takes its time on the virtual clock.
class VirtualBeeper final : public Beeper {
public:
    explicit VirtualBeeper(Clock& clock) : clock_(clock) {}
    void Beep(unsigned frequencyHz, unsigned durationMs) override
    {
        beeps.push_back({frequencyHz, durationMs});
        clock_.Sleep(durationMs);
    }
    struct Tone {
        unsigned frequencyHz;
        unsigned durationMs;
    };
    std::vector<Tone> beeps;

private:
    Clock& clock_;
};

class VirtualStation {
public:
    explicit VirtualStation(const Scenario& scenario = {});
    VirtualStation(const VirtualStation&) = delete;
    VirtualStation& operator=(const VirtualStation&) = delete;

    ~VirtualStation();

    StationDevices Devices() { return {clock, stand, beeper, *serialPorts, files}; }

    // Puts another device on the programmer's SPI relay in place of the unit.
    void AttachUnit(SpiTarget* target) { programmer.AttachTarget(target); }
    // The programmer's COM ports come from elsewhere (a real programmer, or a
    // simulator on a pseudo-terminal) while the rest stays simulated.
    void UseSerialPorts(SerialPortFactory& ports) { serialPorts = &ports; }

    VirtualClock clock;
    VirtualStand stand;
    VirtualBeeper beeper{clock};
    SimulatedMcu mcu{DescribeChip(ctMEGA16)};
    SimulatedUnit unit;
    SimulatedProgrammer programmer{mcu, &unit};
    SimSerialPortFactory ports{clock};
    // Backups of the simulated EEPROM go apart from the real station's; the
    // demonstration firmware lives in a folder of its own while the station runs.
    StationFiles files;

private:
    void PrepareChip(const ChipScript& chip);
    void WriteDemoFirmware();

    std::string demoFolder_;
    PosixSerialPortFactory realPorts_;
    SerialPortFactory* serialPorts = &ports;
};
