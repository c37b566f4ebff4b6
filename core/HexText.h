#pragma once
// Hexadecimal numbers as the station writes them: upper case, fixed digits.
#include <cstdint>
#include <string>

// "3D00" for a 16-bit word.
std::string HexWord(std::uint32_t value);
// "3D" for a byte.
std::string HexByte(std::uint32_t value);
