#pragma once
#include "context/StationContext.h"

// "Брелок": the operator holds the key fob's button; the unit judges the reception.
void ActTTrinketExecute(StationContext& ctx);
