/*
 * Formats the low 16 or 8 bits as zero-padded hex; higher bits are masked off, so 0x13D00 gives
 * "3D00".
 */
#include "HexText.h"

#include <cstdio>

std::string HexWord(std::uint32_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

std::string HexByte(std::uint32_t value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value & 0xFF));
    return text;
}
