#pragma once
#include "context/StationContext.h"

// "Звук": a quiet and then a loud signal, each confirmed by the operator.
void ActTSoundExecute(StationContext& ctx);
