#pragma once
#include "context/StationContext.h"

// "Связь по сети питания": 50 requests to the unit over the power line, the last 30
// through the stand's attenuation; at most 10 may go unanswered.
void ActTNetExecute(StationContext& ctx);
