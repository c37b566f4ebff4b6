#pragma once
#include "context/StationContext.h"

#include <cstdint>

// "Передача сообщений": the unit sends its message series over the stand's telephone
// line twice (the line alone, then with attenuation); the receiver takes them.
void ActLineMsgExecute(StationContext& ctx);

// The loop may wait this long while the receiver is busy on the line and the unit is
// therefore not polled; then the test ends with kLineMsgLineHeld.
inline constexpr std::int64_t kLineMsgBusyLimitMs = 120'000;
inline constexpr const char* kLineMsgLineHeld = "УПО слишком долго занято на линии";
