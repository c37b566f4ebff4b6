#pragma once
// What the statements of one scenario share while it is read: the scenario they fill,
// and where the things that may be said only once were said. Each device's statements
// live in its own folder (sim/unit/UnitStatements.h, ...) and reach the scenario only
// through this.
#include "sim/scenario/Scenario.h"
#include "sim/scenario/ScenarioLine.h"

#include <map>
#include <optional>
#include <string>

class ScenarioReading {
public:
    // Notes that `what` is said on the given line; returns the line that said it before,
    // if one did (and then keeps that earlier line).
    std::optional<int> SaidBefore(const std::string& what, int line)
    {
        const auto [it, added] = said_.emplace(what, line);
        return added ? std::nullopt : std::optional<int> {it->second};
    }

    Scenario scenario;

private:
    std::map<std::string, int> said_;
};

// Reads the rest of a line whose first word (the keyword) has been taken.
using ScenarioStatement = void (*)(ScenarioLine& line, ScenarioReading& reading);
