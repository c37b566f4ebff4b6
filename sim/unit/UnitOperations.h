#pragma once
// The unit's test firmware above the wire: what it does with a command word that has
// arrived whole. It starts, stops and refuses operations, lets them end by themselves as
// virtual time passes, and keeps the status word the station reads.
#include "platform/Clock.h"
#include "sim/unit/UnitPins.h"
#include "sim/unit/UnitScript.h"
#include "sim/unit/UnitSurroundings.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class UnitOperations {
public:
    UnitOperations(Clock& clock, std::vector<UnitCommandRule> rules);

    // The rules for the words that arrive from now on, and for the end of what runs: an
    // operation keeps the reply and the time it started with, and takes its result code
    // (and the power flag kept) from the rules it meets as it ends. The arrivals go on
    // being counted from switch-on.
    void SetRules(std::vector<UnitCommandRule> rules) { rules_ = std::move(rules); }

    // Runs a command word and returns the status word that answers it.
    std::uint16_t Execute(std::uint16_t word);
    // The status word as it stands now: running with the operation's code, done with the
    // last result, or 0 before the first operation.
    std::uint16_t Status();
    // The command word whose operation runs now; 0 when none does.
    std::uint16_t RunningCommand();
    // The command word whose operation runs at this moment, for a look from outside: an
    // operation past its end is not ended here, as the unit measures its result only when
    // it notices the end (at the next word).
    std::uint16_t RunningCommandSeen() const;
    // The result code of the last operation the unit has ended; none before the first.
    std::optional<std::uint8_t> LastResult() const { return lastResult_; }
    // How many times the word has arrived so far.
    int Arrivals(std::uint16_t word) const;
    // The unit's supply and load, which may end an operation or change its result; none by default.
    void SetSurroundings(UnitSurroundings* surroundings) { surroundings_ = surroundings; }
    // When the operation that runs now started; meaningless while none runs.
    std::int64_t RunningSinceNs() const { return running_ ? running_->startNs : 0; }
    // The stand as the unit's pins sense it; null: the scenario's results alone.
    void SetPins(UnitPins* pins) { pins_ = pins; }

private:
    struct Behaviour {
        std::optional<std::uint16_t> reply;
        std::uint8_t result = 0;
        std::int64_t durationMs = 0;
        bool keepPowerFlag = false;
    };
    struct Operation {
        std::uint16_t word;
        int arrival;         // which arrival of the word started it, for the rules at its end
        std::int64_t endNs;  // kUnitNeverEnds: until aborted
        std::int64_t startNs;
    };

    Behaviour BehaviourOf(std::uint16_t word, int arrival) const;
    // Whether the running operation's time is over (one must run).
    bool Due() const;
    void EndIfDue();

    Clock& clock_;
    std::vector<UnitCommandRule> rules_;
    std::map<std::uint16_t, int> arrivals_;
    std::optional<Operation> running_;
    std::uint16_t lastStatus_ = 0;  // status once nothing runs
    std::optional<std::uint8_t> lastResult_;
    UnitSurroundings* surroundings_ = nullptr;
    UnitPins* pins_ = nullptr;
};
