/*
 * Writes counts, decimals, percentages and ISO dates as Russian text. DecimalText does the work
 * for PercentText and SecondsText, and Grouped puts the separators into whole parts for it and for
 * CountText.
 */
#include "NumberText.h"

#include <charconv>

namespace {

// Digits of the whole part grouped by three from five digits on ("1234", "12 345").
std::string Grouped(std::string digits)
{
    if (digits.size() < 5)
        return digits;
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where a multiple of three digits is left: "12345" gets it at i = 2,
        // with three to go. The test i > 0 keeps "123456" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += kNoBreakSpace;
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::string CountText(std::size_t count)
{
    return Grouped(std::to_string(count));
}

std::string DecimalText(double value, int decimals)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string plain(text, result.ptr);
    std::string sign;
    // The sign is set aside so that Grouped counts digits only: "-1234" has four and stays
    // ungrouped.
    if (!plain.empty() && plain.front() == '-') {
        sign = "-";
        plain.erase(0, 1);
    }
    const std::size_t point = plain.find('.');
    if (point == std::string::npos)
        return sign + Grouped(plain);
    return sign + Grouped(plain.substr(0, point)) + "," + plain.substr(point + 1);
}

std::string PercentText(double fraction)
{
    return DecimalText(fraction * 100, 1) + std::string(kNoBreakSpace) + "%";
}

std::string SecondsText(double seconds)
{
    return DecimalText(seconds, 1);
}

std::string DateText(std::string_view isoDate)
{
    // Only the length is checked; a text of another length is returned unchanged.
    if (isoDate.size() != 10)
        return std::string(isoDate);
    return std::string(isoDate.substr(8, 2)) + "." + std::string(isoDate.substr(5, 2)) + "." +
           std::string(isoDate.substr(0, 4));
}

std::string DayMonthText(std::string_view isoDate)
{
    if (isoDate.size() != 10)
        return std::string(isoDate);
    return std::string(isoDate.substr(8, 2)) + "." + std::string(isoDate.substr(5, 2));
}
