#pragma once
#include "context/StationContext.h"

// "Индикация": the unit blinks its display and indicators; the station watches IND fall.
void ActTIndicationExecute(StationContext& ctx);
