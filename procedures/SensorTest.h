#pragma once
#include "context/StationContext.h"

// "Шлейфы": the four sensor loops measured at 0 Ohm and at 2.2 kOhm.
void ActTSensorExecute(StationContext& ctx);
