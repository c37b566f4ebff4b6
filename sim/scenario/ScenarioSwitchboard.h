#pragma once
// The switches as they stand, and the scenario they make. A scenario read in sets each
// switch whose lines it holds; every other line (comments dropped) is kept as it was and
// written back before the switches' lines, so "open, change a switch, save" loses
// nothing of a hand-written scenario. Qt-free: the panel shows it, the tests drive it.
#include "sim/scenario/Scenario.h"
#include "sim/scenario/ScenarioSwitches.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ScenarioSwitchboard {
public:
    // Where a switch stands: the index of its choice and its number.
    struct Position {
        std::size_t choice = 0;
        int number = 0;
        bool operator==(const Position&) const = default;
    };

    // Every switch in its healthy position, no other lines.
    ScenarioSwitchboard();

    // Takes a scenario's text (raises StationError "Ошибка в сценарии, строка N: ..." as
    // the reader does, and then changes nothing).
    void Load(std::string_view text);

    Position PositionOf(std::string_view id) const;
    // Moves a switch; raises StationError, and keeps the old position, when the scenario
    // it would make does not read (a line of its own already says the same thing).
    void Set(std::string_view id, Position position);

    // The scenario as it stands, as text: the kept lines, then each moved switch's lines.
    std::string Text() const;
    // ... and as the scripts the devices act on.
    const Scenario& Current() const { return scenario_; }
    // The lines of the loaded scenario that no switch stands for.
    const std::vector<std::string>& OtherLines() const { return other_; }

private:
    static std::string TextOf(const std::vector<std::string>& other, const std::vector<Position>& positions);

    std::vector<std::string> other_;
    std::vector<Position> positions_;  // one per ScenarioSwitches() entry
    Scenario scenario_;
};
