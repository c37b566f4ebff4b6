#pragma once
#include "context/StationContext.h"

// "Передача в линию": the unit transmits into the line while the operator sets its level.
void ActLineAdjustExecute(StationContext& ctx);
