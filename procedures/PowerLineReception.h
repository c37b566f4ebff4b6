#pragma once
#include "context/StationContext.h"

// "Прием": a steady stream of words to the unit while the operator tunes its receive
// filter, through the stand's attenuation when "Ослабление" is ticked.
void ActRXPNetExecute(StationContext& ctx);
