#pragma once
#include "context/StationContext.h"

// "Клавиатура": the operator presses the unit's keys in order; the unit judges them.
void ActTKeyboardExecute(StationContext& ctx);
