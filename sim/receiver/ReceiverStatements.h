#pragma once
// The scenario's statements about the receivers (docs/virtual-station.md):
//   receiver absent | silent | stale N | probe-reply BYTE | messages N
//   receiver serial N|configured ...
//   receiver error REQUEST[/N] CODE
//   receiver unsent REQUEST[/N]  |  receiver late REQUEST[/N] TIME|never
//   receiver release-reply BYTE
//   receiver faulty STATUS [message N] [series N]
//   receiver attenuation STATUS|lost
//   receiver event CODE [series N] [after TIME]
//   receiver busy TIME|never  |  receiver line-busy TIME|never
// They fill Scenario::receiver (sim/receiver/ReceiverScript.h).
#include "sim/scenario/ScenarioReading.h"

void ReadReceiverStatement(ScenarioLine& line, ScenarioReading& reading);
