#pragma once
#include "station/StationContext.h"

// "Индикация": the unit blinks its display and indicators; the station watches IND fall.
void ActTIndicationExecute(StationContext& ctx);
