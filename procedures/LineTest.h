#pragma once
#include "context/StationContext.h"

// "Телефонная линия": the line-voltage monitoring, then the telephone relay on the stand.
void ActTLineExecute(StationContext& ctx);
