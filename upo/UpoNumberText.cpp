/*
 * Turns the configured text into a 32-bit number or the reason it is none. Blanks go first, then
 * the sign, then a digits-only test, then the range check. UpoConfiguredNumber keeps just the
 * value, so unusable text and a typed 0 look the same to its caller.
 */
#include "UpoNumberText.h"

#include "core/Settings.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>

UpoNumberText ReadUpoNumberText(const std::string& edRQNum)
{
    using Kind = UpoNumberText::Kind;
    const std::string text = TrimBlanks(edRQNum);
    if (text.empty())
        return {Kind::Empty, 0};
    std::string_view digits = text;
    const bool negative = digits.front() == '-';
    if (negative || digits.front() == '+')
        digits.remove_prefix(1);
    // The sign is taken here, so the digits must be digits alone: from_chars would take a
    // second minus as the number's own.
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return {Kind::NotANumber, 0};
    // 64 bits hold 2147483648, so "-2147483648" can be negated and accepted. Digits too long even
    // for 64 bits set ec, and the sign then picks the kind.
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    const bool inRange = ec == std::errc() && value >= std::numeric_limits<std::int32_t>::min() &&
                         value <= std::numeric_limits<std::int32_t>::max();
    if (!inRange)
        return {negative ? Kind::BelowRange : Kind::AboveRange, 0};
    return {Kind::Number, static_cast<std::int32_t>(value)};
}

std::int32_t UpoConfiguredNumber(const std::string& edRQNum)
{
    return ReadUpoNumberText(edRQNum).value;
}
