#pragma once
// The level of one of the unit's outputs a given time after its operation started.
#include "sim/stand/StandScript.h"

#include <cstdint>

bool StandSignalLevel(const StandSignalScript& signal, std::int64_t sinceStartNs);
