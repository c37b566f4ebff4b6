#pragma once
// Operations on the operator's side that the window and the procedures share.
#include "core/Shell.h"
#include "core/StationState.h"

// Sets every action of the action list, in list order.
void EnableAllActions(Shell& shell, bool enabled);

// Blanks the twelve result labels and zeroes the failure count.
void ClearResults(Shell& shell, StationState& state);
