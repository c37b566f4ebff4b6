#pragma once
// The virtual station's scenario: how the simulated unit behaves and how the operator
// answers, read from a text file whose format docs/virtual-station.md describes.
// An empty scenario is a healthy unit and an operator who confirms.
#include "sim/controller/NetworkScript.h"
#include "sim/operator/OperatorScript.h"
#include "sim/programmer/ChipScript.h"
#include "sim/programmer/ProgrammerScript.h"
#include "sim/receiver/ReceiverScript.h"
#include "sim/stand/StandScript.h"
#include "sim/station/StationScript.h"
#include "sim/unit/UnitScript.h"

#include <string>
#include <string_view>
#include <vector>

struct Scenario {
    UnitScript unit;
    ChipScript chip;
    OperatorScript operatorScript;
    StandScript stand;
    NetworkScript network;
    ReceiverScript receiver;
    StationScript station;
    // Real: the programmer is the real one on the COM port of the settings (through the
    // ports folder), not the simulated one; the stand and the receiver stay simulated.
    ProgrammerScript programmer = ProgrammerScript::Simulated;
    // The statements about the devices as they stand in the text, comments left out, in
    // their order (not the operator's, the calendar or the station's name): the faults
    // the scenario puts in force, as the virtual station's records name them.
    std::vector<std::string> deviceLines;
};

// Raises StationError "Ошибка в сценарии, строка N: ..." for the first bad line.
Scenario ParseScenario(std::string_view text);
// The text of a scenario file (only a regular file, at most 1 MiB); raises StationError
// "Не удалось открыть файл сценария ..." when it cannot be read.
std::string ReadScenarioFile(const std::string& path);
// Raises StationError when the file cannot be read, or as ParseScenario.
Scenario LoadScenarioFile(const std::string& path);
