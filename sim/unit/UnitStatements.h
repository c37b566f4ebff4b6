#pragma once
// The scenario's statements about the unit (docs/virtual-station.md):
//   unit WORD[/N] [result BYTE] [time TIME|never] [keep-flag]  |  unit WORD[/N] reply WORD
//   fault silent|corrupt|endmark [COUNT|always] [as BYTE] [on WORD[/N] | exchange N] [PLACE K]
// They fill Scenario::unit (sim/unit/UnitScript.h).
#include "sim/scenario/ScenarioReading.h"

void ReadUnitStatement(ScenarioLine& line, ScenarioReading& reading);
void ReadFaultStatement(ScenarioLine& line, ScenarioReading& reading);
