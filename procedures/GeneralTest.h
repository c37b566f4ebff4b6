#pragma once
#include "context/StationContext.h"

// "Общий тест": the unit's self-test, the frame in its plainest form.
void ActTGenericExecute(StationContext& ctx);
