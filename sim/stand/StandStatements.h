#pragma once
// The scenario's statements about the stand's inputs: `stand ind ...`, `stand relay ...`.
#include "sim/scenario/ScenarioReading.h"

void ReadStandStatement(ScenarioLine& line, ScenarioReading& reading);
