#pragma once
#include "station/StationContext.h"

// "Передача в линию": the unit transmits into the line while the operator sets its level.
void ActLineAdjustExecute(StationContext& ctx);
