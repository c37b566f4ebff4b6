#pragma once
// The scenario statements of the word "network": the stand's network controller, the
// power line to the unit and the operator at the unit's supply (docs/virtual-station.md).
#include "sim/scenario/ScenarioReading.h"

void ReadNetworkStatement(ScenarioLine& line, ScenarioReading& reading);
