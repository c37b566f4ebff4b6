#pragma once
// The unit's settings block in its EEPROM: addresses 7 to 173 hold the settings, 174 their
// checksum, (0x55 + the sum of bytes 7..173) mod 256. The rest of the EEPROM is not part
// of it.
#include <array>
#include <cstdint>
#include <span>

inline constexpr std::size_t kEepromSize = 512;
inline constexpr std::size_t kSettingsFirst = 7;
inline constexpr std::size_t kSettingsLast = 173;
inline constexpr std::size_t kSettingsChecksum = 174;
inline constexpr std::size_t kSettingsCount = kSettingsLast - kSettingsFirst + 1;  // 167

using EepromImage = std::array<std::uint8_t, kEepromSize>;

// The factory settings for addresses 7..173; the last of the 168 bytes is not used.
extern const std::array<std::uint8_t, 168> DefaultParams;

std::uint8_t SettingsChecksum(const EepromImage& image);
bool SettingsBlockValid(const EepromImage& image);
// Puts the factory settings and their checksum into addresses 7..174.
void PutDefaultParams(EepromImage& image);
