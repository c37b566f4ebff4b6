#pragma once
// What lies around the unit's firmware and has a say in how its operations end: the
// unit's supply switched by the operator, the load on its 12 V terminal (sim/power).
// The firmware model asks it; without one, the scenario's times and results hold alone.
#include <cstdint>
#include <optional>

class UnitSurroundings {
public:
    virtual ~UnitSurroundings() = default;
    // A word other than the poll has reached the firmware. An operation it starts is
    // planned to end at endNs (kUnitNeverEnds: never); a word that starts nothing ends at nowNs.
    virtual void Arrived(std::uint16_t word, std::int64_t nowNs, std::int64_t endNs) = 0;
    // When the running operation of `word` ends through what happens around the unit.
    virtual std::optional<std::int64_t> EndsAt(std::uint16_t word) const = 0;
    // The result the operation of `word` ends with, given the one the scenario says.
    virtual std::uint8_t Result(std::uint16_t word, std::uint8_t scripted) = 0;
};
