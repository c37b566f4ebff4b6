#pragma once
// Code page 1251, the devices' text encoding, to and from the program's UTF-8. Used only
// where bytes cross a device boundary.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Every byte has a character; the one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::span<const std::uint8_t> bytes);
// Characters outside the code page become '?'; broken UTF-8 too.
std::string Utf8ToCp1251(std::string_view text);
