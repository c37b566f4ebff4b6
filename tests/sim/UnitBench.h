#pragma once
// A simulated unit on its own virtual clock, set up from scenario text, with the
// station's side of the wire.
#include "UnitWire.h"
#include "sim/scenario/Scenario.h"

#include <string_view>

struct UnitBench {
    explicit UnitBench(std::string_view scenario = "")
        : unit(clock, ParseScenario(scenario).unit), wire(unit, clock)
    {
    }

    // Polls so that the unit runs the poll at exactly atNs: it runs a word on the tenth
    // relay of the exchange, nine relay times after the first.
    std::optional<std::uint16_t> PollRunAt(std::int64_t atNs)
    {
        clock.AdvanceNs(atNs - 9 * UnitWire::kRelayNs - clock.NowNs());
        return wire.Exchange(0x0000);
    }

    // When the unit ran the last command word.
    std::int64_t LastRunNs() const { return unit.Commands().back().atNs; }

    VirtualClock clock {1'000'000'000};  // a tick of 1 ns, so times in the tests are exact
    VirtualUnit unit;
    UnitWire wire;
};
