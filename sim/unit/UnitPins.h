#pragma once
// What the unit senses of the stand through its pins, as the stand is wired to it: the
// four sensor-loop resistors and the relay-test output. The virtual station hands the
// unit its stand here (sim/station/UnitOnStand.h); a unit without a stand (avrprog-sim)
// has none and measures what the scenario says.
#include <cstdint>

class UnitPins {
public:
    virtual ~UnitPins() = default;
    // The loops switched to 0 Ohm, bit i for loop i + 1; the others stand at 2.2 kOhm.
    virtual std::uint8_t LoopsAt0Ohm() = 0;
    // Whether the stand's relay-test output is on, so the unit's relay has a circuit to
    // switch.
    virtual bool RelayTestOn() = 0;
};
