/*
 * Joins the devices' switch tables into one list, finds a switch in it by id, and turns a chosen
 * position into scenario text.
 */
#include "ScenarioSwitches.h"

#include <vector>

namespace {

// The devices in the order the panel shows them.
std::vector<ScenarioSwitch> Gather()
{
    std::vector<ScenarioSwitch> all;
    for (const auto device : {StandSwitches, UnitSwitches, ProgrammerSwitches, NetworkSwitches, ReceiverSwitches})
        for (const ScenarioSwitch& s : device())
            all.push_back(s);
    return all;
}

}  // namespace

std::span<const ScenarioSwitch> ScenarioSwitches()
{
    // Built on the first call and not changed after, so pointers from FindScenarioSwitch stay good
    // while the program runs.
    static const std::vector<ScenarioSwitch> all = Gather();
    return all;
}

const ScenarioSwitch* FindScenarioSwitch(std::string_view id)
{
    for (const ScenarioSwitch& s : ScenarioSwitches())
        if (s.id == id)
            return &s;
    return nullptr;
}

std::string SwitchLines(const SwitchChoice& choice, int number)
{
    std::string lines;
    std::string_view rest = choice.lines;
    // "stand ind falls {}" with 2 gives "stand ind falls 2"; lines without "{}" pass through
    // unchanged.
    for (std::size_t at = rest.find("{}"); at != std::string_view::npos; at = rest.find("{}")) {
        lines.append(rest.substr(0, at));
        lines += std::to_string(number);
        rest.remove_prefix(at + 2);
    }
    lines.append(rest);
    return lines;
}
