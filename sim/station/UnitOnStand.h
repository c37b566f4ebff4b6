#pragma once
// The unit wired to the stand, as on the bench: the unit senses the stand's sensor-loop
// and relay-test outputs on its pins, and drives the stand's IND and telephone-relay
// inputs while its indication (1100) and telephone-relay (4100) operations run, as the
// scenario's `stand` lines say (healthy: both at 1 Hz).
//
// Stand outputs as the unit's pins see them (register bits, sim/stand and stand/Stand.h):
//   loop 1  data bit 1     1 = 0 Ohm        loop 3  data bit 2     1 = 0 Ohm
//   loop 2  control bit 2  1 = 0 Ohm        loop 4  control bit 3  0 = 0 Ohm
//   relay-test circuit     data bit 3       1 = on
#include "sim/stand/StandScript.h"
#include "sim/stand/VirtualStand.h"
#include "sim/unit/UnitPins.h"
#include "sim/unit/VirtualUnit.h"

class UnitOnStand final : public UnitPins, public VirtualStand::UnitOutputs {
public:
    UnitOnStand(VirtualUnit& unit, VirtualStand& stand, Clock& clock, const StandScript& script);
    UnitOnStand(const UnitOnStand&) = delete;
    UnitOnStand& operator=(const UnitOnStand&) = delete;
    ~UnitOnStand() override;

    std::uint8_t LoopsAt0Ohm() override;
    bool RelayTestOn() override;
    bool Ind() override;
    bool PhoneRelay() override;

    // The levels the unit drives on IND and the relay line at this moment, for a look from
    // outside: the stand's status register holds only what the station last read.
    bool IndSeen() const;
    bool PhoneRelaySeen() const;

    // The unit's outputs from the next reading of the stand on.
    void SetScript(const StandScript& script) { script_ = script; }

private:
    bool Output(std::uint16_t operation, const StandSignalScript& signal);
    bool OutputSeen(std::uint16_t operation, const StandSignalScript& signal) const;

    VirtualUnit& unit_;
    VirtualStand& stand_;
    Clock& clock_;
    StandScript script_;
};
