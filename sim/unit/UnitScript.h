#pragma once
// How the simulated unit behaves, as a scenario tells it: what each command word does
// and which faults the unit shows on the wire. Plain data; sim/unit/UnitStatements.cpp
// reads it from text, VirtualUnit acts on it. Everything left unset means a healthy unit.
#include <cstdint>
#include <optional>
#include <vector>

// The behaviour of one command word. Fields left unset keep the healthy default: the
// start is accepted, and the operation ends with result 0 after the word's usual time.
struct UnitCommandRule {
    std::uint16_t word = 0;
    // 1 for the first time the word arrives, 2 for the second, ...; 0 for every arrival
    // that has no rule of its own. A rule for one arrival takes over the fields it sets
    // and keeps the others from the rule for every arrival; without a reply of its own it
    // drops that rule's reply, so the command runs.
    int occurrence = 0;
    // The unit answers exactly this status word and runs nothing: a refused start, a
    // refused abort (low byte 0), or any reply a test wants to see.
    std::optional<std::uint16_t> reply;
    // Result code at the end, or, for the sensor-loop words, the mask of loop faults.
    std::optional<std::uint8_t> result;
    // How long the operation runs, in milliseconds of virtual time; kUnitNeverEnds
    // (sim/unit/UnitVocabulary.h) keeps it running until it is aborted.
    std::optional<std::int64_t> durationMs;
    // The power-supply flag (bit 12) stays set in the status after the end.
    bool keepPowerFlag = false;
    int line = 0;  // scenario line it came from, for messages about it

    bool operator==(const UnitCommandRule&) const = default;
};

enum class UnitFaultKind : std::uint8_t {
    Silent,        // bytes answered with an invalid symbol: no valid reply at all
    Corrupt,       // a symbol answered with a corrupted one (marker right, value bits differ)
    WrongEndMark,  // an end mark answered with something else than 0xAA
};

// Where in an exchange a byte belongs. Indexes count from 1 (symbols 1..8 of a word,
// marks 1..2 after it); 0 matches any index.
enum class UnitPlaceKind : std::uint8_t { Any, CommandSymbol, CommandMark, StatusSymbol, StatusMark };

inline constexpr int kUnitFaultForever = -1;

struct UnitFaultRule {
    UnitFaultKind kind = UnitFaultKind::Silent;
    // Silent: how many bytes in a row get the wrong answer once the fault starts.
    // Corrupt, WrongEndMark: how many times the fault strikes. kUnitFaultForever: no end.
    int count = kUnitFaultForever;
    // The wrong answer. Unset: 0xFF for Silent, the corrupted form of the right symbol
    // for Corrupt (0x2A in place of 0xAA), 0xEB for WrongEndMark.
    std::optional<std::uint8_t> byte;
    // Which exchange: by its command word (and its arrival, 0 for any), or by its number
    // counted from 1 since the unit was switched on; neither for every exchange. The unit
    // knows the command word only once its eight symbols are in, so a rule chosen by word
    // never hits the symbols of the command itself.
    std::optional<std::uint16_t> word;
    int occurrence = 0;
    int exchange = 0;
    UnitPlaceKind place = UnitPlaceKind::Any;
    int index = 0;
    int line = 0;

    bool operator==(const UnitFaultRule&) const = default;
};

struct UnitScript {
    std::vector<UnitCommandRule> commands;
    std::vector<UnitFaultRule> faults;
};
