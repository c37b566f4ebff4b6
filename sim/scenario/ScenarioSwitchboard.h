#pragma once
// The switches as they stand, and the scenario they make. A scenario read in sets each
// switch whose lines it holds and is kept whole, comments and blank lines included: the
// text written back is the file's own, where a moved switch's lines take the place of
// the lines it stood for, a switch gone healthy drops its lines, and a switch the file
// said nothing of adds its lines at the end. So "open, change a switch, save" changes
// only what the trainer changed. Qt-free: the panel shows it, the tests drive it.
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
    // it would make does not read: another line already says the same thing. The message
    // speaks as the panel does, of the switch's caption and position and of the line or
    // switch in the way, never of the text's line numbers, which the trainer never sees.
    void Set(std::string_view id, Position position);

    // The scenario as it stands, as text (see above); every line ends with a newline.
    std::string Text() const;
    // ... and as the scripts the devices act on.
    const Scenario& Current() const { return scenario_; }
    // The lines of the loaded scenario that no switch stands for.
    const std::vector<std::string>& OtherLines() const { return other_; }
    // Those of them that speak of what the switch is about (the same statement for the
    // same thing: "unit 3D00/2 result 251" beside the switch of "unit 3D00 result"), so
    // that a switch at "норма" is not taken for the whole truth.
    std::vector<std::string> OtherLinesAbout(std::string_view id) const;

private:
    // A line of the loaded text as it was written ('\r' of a CR LF end included), and the
    // switch that stands for it, if one does.
    struct FileLine {
        std::string text;
        std::size_t owner;
    };
    static constexpr std::size_t kNoSwitch = static_cast<std::size_t>(-1);

    std::string TextOf(const std::vector<Position>& positions) const;
    // Why a switch cannot stand at `position`, as the panel would say it.
    std::string Refusal(std::size_t index, const Position& position) const;

    std::vector<FileLine> file_;
    std::string newline_ = "\n";  // the loaded text's line end, for the lines added to it
    std::vector<std::string> other_;
    std::vector<Position> loaded_;     // as the loaded text set them
    std::vector<Position> positions_;  // one per ScenarioSwitches() entry
    Scenario scenario_;
};
