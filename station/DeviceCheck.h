#pragma once
// "Проверка устройств": asks each device of the station whether it is there, without
// touching the unit's memories, and logs one line per device, so an operator sees before
// the first unit what is missing. Not part of check-all.
#include "context/StationContext.h"

void ActDeviceCheckExecute(StationContext& ctx);
