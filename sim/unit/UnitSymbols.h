#pragma once
// The unit's symbol code, kept in this one place for the simulated unit, its faults and
// the scenario's checks of fault bytes. A symbol carries two bits s as the byte
// (s << 6) | 0x28 | s: 0x28, 0x69, 0xAA, 0xEB. Bits 5..2 are the marker 1010, so a byte
// is a valid symbol when (byte & 0x3C) == 0x28; bits 7..6 repeat bits 1..0, so a valid
// symbol whose copy differs is a corrupted one.
#include <cstdint>

inline constexpr std::uint8_t kUnitZeroSymbol = 0x28;  // the pair 0; the station reads with it
inline constexpr std::uint8_t kUnitEndMark = 0xAA;     // the symbol of the pair 2

constexpr std::uint8_t UnitSymbol(unsigned pair)
{
    return static_cast<std::uint8_t>(((pair & 0x03) << 6) | 0x28 | (pair & 0x03));
}

constexpr bool IsUnitSymbol(std::uint8_t byte)
{
    return (byte & 0x3C) == 0x28;
}

constexpr bool IsCorruptedUnitSymbol(std::uint8_t byte)
{
    return IsUnitSymbol(byte) && (byte >> 6) != (byte & 0x03);
}

// The corrupted twin of a symbol byte: marker and value bits kept, the copy in bits 7..6
// changed, so 0xAA becomes 0x2A.
constexpr std::uint8_t CorruptedSymbol(std::uint8_t symbol)
{
    const unsigned s = symbol & 0x03u;
    return static_cast<std::uint8_t>(((s ^ 0x02u) << 6) | 0x28 | s);
}
