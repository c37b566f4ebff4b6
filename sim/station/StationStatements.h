#pragma once
// The scenario's statements about the station itself (sim/station/StationScript.h):
//   calendar YYYY-MM-DD HH:MM:SS
//   station NAME
#include "sim/scenario/ScenarioReading.h"

void ReadCalendarStatement(ScenarioLine& line, ScenarioReading& reading);
void ReadStationStatement(ScenarioLine& line, ScenarioReading& reading);
