#pragma once
// What a scenario says about the station itself (docs/virtual-station.md):
//   calendar YYYY-MM-DD HH:MM:SS   the station's calendar at its start (local time)
//   station NAME                   the station's name in its records
// A shift of unattended runs, one process per unit, then gets the same unit run ids on
// every repetition, and two virtual stations writing to one journal can be told apart.
#include <cstdint>
#include <optional>
#include <string>

struct StationScript {
    // Seconds since 1970 the calendar reads at the start; unset: the real time then.
    std::optional<std::int64_t> calendarStart;
    // Empty: the computer's name, as on the real station.
    std::string name;
};
