/*
 * Converts the parallel-port base between the operator's text and a number, and words the messages
 * for an unusable text or an absent port.
 */
#include "LptAddress.h"

#include "core/Settings.h"

#include <cstdio>

std::optional<std::uint16_t> ParseLptAddress(std::string_view text)
{
    const std::string trimmed = TrimBlanks(text);
    // Eight hex digits fill 32 bits exactly, so this limit keeps the accumulation below from
    // overflowing.
    if (trimmed.empty() || trimmed.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : trimmed) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        // No prefix is accepted: "0x378" is refused at its x.
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    // Checked at full width before narrowing: "10378" is refused here, where a cast first would
    // turn it into 378.
    if (value < kLptBaseMin || value > kLptBaseMax)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string LptAddressText(std::uint16_t base)
{
    char text[8];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(base));
    return text;
}

std::string LptAddressRefusal(std::string_view text, std::uint16_t kept)
{
    return "Неверный адрес порта LPT: \"" + TrimBlanks(text) +
           "\".\nАдрес задается шестнадцатеричным числом от 3 до FFFD.\nИспользуется адрес " +
           LptAddressText(kept) + ".";
}

std::string LptPortMissing(std::uint16_t base)
{
    return "Параллельный порт с адресом " + LptAddressText(base) +
           " не найден.\nПроверьте адрес порта LPT в параметрах.";
}
