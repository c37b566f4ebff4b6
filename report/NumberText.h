#pragma once
// Numbers as the report's reader expects them in Russian text, the same on every
// machine whatever its locale: a decimal comma, groups of three digits from 10 000 on
// separated by a no-break space, a no-break space before "%".
#include <cstddef>
#include <string>
#include <string_view>

std::string CountText(std::size_t count);      // "7", "1234", "12 345"
std::string DecimalText(double value, int decimals);  // "12,3"
std::string PercentText(double fraction);      // 0.875 -> "87,5 %"
std::string SecondsText(double seconds);       // one decimal: "12,3"
std::string DateText(std::string_view isoDate);      // "2026-12-15" -> "15.12.2026"
std::string DayMonthText(std::string_view isoDate);  // "2026-12-15" -> "15.12"

// The no-break space the texts above use, in UTF-8.
inline constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
