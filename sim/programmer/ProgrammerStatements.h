#pragma once
// The scenario's statements about the programmer and the chip on it
// (docs/virtual-station.md):
//   programmer real|simulated|silent|absent
//   eeprom settings|erased|bad-checksum
//   eeprom stuck ADDRESS
//   flash stuck ADDRESS
//   lock survives N
// They fill Scenario::programmer and Scenario::chip (sim/programmer/ChipScript.h).
#include "sim/scenario/ScenarioReading.h"

void ReadProgrammerStatement(ScenarioLine& line, ScenarioReading& reading);
void ReadEepromStatement(ScenarioLine& line, ScenarioReading& reading);
void ReadFlashStatement(ScenarioLine& line, ScenarioReading& reading);
void ReadLockStatement(ScenarioLine& line, ScenarioReading& reading);
