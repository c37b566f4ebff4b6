#pragma once
// A whole station in software: the devices of the virtual station on one virtual clock.
//
//   COM1..COM8  the simulated programmer (every name reaches it) with an ATmega16,
//               whose SPI relay reaches the unit
//   LPT 378     the simulated stand
#include "core/Devices.h"
#include "sim/McuFromChipTable.h"
#include "sim/SimSerialPort.h"
#include "sim/SimulatedProgrammer.h"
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
    VirtualStation();
    VirtualStation(const VirtualStation&) = delete;
    VirtualStation& operator=(const VirtualStation&) = delete;

    StationDevices Devices() { return {clock, stand, beeper, *serialPorts}; }

    // The device on the programmer's SPI relay (the unit under test).
    void AttachUnit(SpiTarget* unit) { programmer.AttachTarget(unit); }
    // The programmer's COM ports come from elsewhere (a real programmer, or a
    // simulator on a pseudo-terminal) while the rest stays simulated.
    void UseSerialPorts(SerialPortFactory& ports) { serialPorts = &ports; }

    VirtualClock clock;
    VirtualStand stand;
    VirtualBeeper beeper{clock};
    SimulatedMcu mcu{DescribeChip(ctMEGA16)};
    EchoSpiTarget noUnit;  // until a unit is attached: the relay answers a fixed byte
    SimulatedProgrammer programmer{mcu, &noUnit};
    SimSerialPortFactory ports{clock};

private:
    SerialPortFactory* serialPorts = &ports;
};
