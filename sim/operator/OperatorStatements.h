#pragma once
// The scenario's statement about the operator (docs/virtual-station.md):
//   operator progress|instruction|message [otherwise] ANSWER [after TIME]
//   operator unit-number TEXT|cancel
// It fills Scenario::operatorScript (sim/operator/OperatorScript.h).
#include "sim/scenario/ScenarioReading.h"

void ReadOperatorStatement(ScenarioLine& line, ScenarioReading& reading);
