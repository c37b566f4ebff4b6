#pragma once
#include "context/StationContext.h"

// "Проверить все": every test of the action list (tag not 0), in the list's order, through
// the same handlers as their buttons; by default it stops at the first failure, with
// "Проверять всё" ticked it runs them all. The verdict goes to STAll.
void ActTAllExecute(StationContext& ctx);
