#pragma once
// The statements of a scenario, one per line, gathered into a Scenario. Each statement
// is checked as a whole, so a contradiction is reported on the line that makes it.
#include "sim/Scenario.h"
#include "sim/ScenarioLine.h"

#include <array>
#include <map>
#include <optional>
#include <utility>

class ScenarioStatements {
public:
    void Read(ScenarioLine& line);
    Scenario Result() const { return scenario_; }

private:
    void Unit(ScenarioLine& line);
    void Fault(ScenarioLine& line);
    void FaultPlace(ScenarioLine& line, std::string_view keyword, UnitFaultRule& rule);
    void Operator(ScenarioLine& line);
    void Programmer(ScenarioLine& line);
    void Eeprom(ScenarioLine& line);
    void Lock(ScenarioLine& line);

    Scenario scenario_;
    std::map<std::pair<std::uint16_t, int>, int> unitLines_;  // (word, arrival) -> line
    std::array<std::optional<int>, 3> otherwiseLines_;
    std::optional<int> programmerLine_;
    std::optional<int> eepromLine_;
    std::optional<int> lockLine_;
};
