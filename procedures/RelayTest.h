#pragma once
#include "context/StationContext.h"

// "Реле": the unit works its relay with the stand's relay-test output on.
void ActTRelayExecute(StationContext& ctx);
