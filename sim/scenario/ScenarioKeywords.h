#pragma once
// The words a scenario line begins with, one row per statement, and which device's
// statements read the rest of the line. A new device brings its statements file and
// adds its rows here.
#include "sim/scenario/ScenarioReading.h"

#include <span>
#include <string_view>

struct ScenarioKeyword {
    std::string_view word;  // lower case; a line may write it in any case
    // Reads the statement; nullptr for a word reserved for a later device, which the
    // parser refuses so that a scenario written for it does not silently do nothing.
    ScenarioStatement read;
};

std::span<const ScenarioKeyword> ScenarioKeywords();

// Reads one line: nothing for an empty one, else the statement its first word begins.
// Raises the line's error for a word outside the table or a reserved one.
void ReadScenarioStatement(ScenarioLine& line, ScenarioReading& reading);
