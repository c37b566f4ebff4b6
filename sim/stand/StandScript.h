#pragma once
// How the unit's two outputs that the stand reads behave, as a scenario tells it: IND
// (status bit 7) while the indication operation 1100 runs, and the telephone relay's
// level (status bit 6) while the relay operation 4100 runs. Outside those operations
// both read low. Plain data; sim/stand/StandStatements.cpp reads it from text and
// sim/stand/StandSignals.h turns it into levels over time.
#include <cstdint>
#include <optional>

struct StandSignalScript {
    // The level never changes (a stuck output, a broken wire): stays at this level.
    std::optional<bool> stuck;
    // The level as the operation starts, and how long each level lasts.
    bool startHigh = false;
    std::int64_t highMs = 500;
    std::int64_t lowMs = 500;
    // The signal stops after this many falls (and stays low) or rises (and stays high);
    // 0: it never stops. At most one of the two is set.
    int stopAfterFalls = 0;
    int stopAfterRises = 0;

    bool operator==(const StandSignalScript&) const = default;
};

struct StandScript {
    // A healthy unit blinks its IND at 1 Hz, high first: a level every 500 ms.
    StandSignalScript ind {std::nullopt, true, 500, 500, 0, 0};
    // A healthy unit works its telephone relay at 1 Hz, starting released (low).
    StandSignalScript phoneRelay {std::nullopt, false, 500, 500, 0, 0};

    bool operator==(const StandScript&) const = default;
};
