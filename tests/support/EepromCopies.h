#pragma once
// EEPROM copies as the tests write them: a customer's settings block of their own, and
// the Intel HEX text the station's copies hold.
#include "firmware/SettingsBlock.h"
#include "programmer/IntelHex.h"

#include <cstdint>
#include <string>
#include <vector>

// A customer's block unlike the simulated chip's own (byte a is a * 7 + seed), with its
// right checksum, so that writing it into the chip shows.
inline EepromImage CustomerImage(std::uint8_t seed = 3)
{
    EepromImage image{};
    for (std::size_t a = 0; a < image.size(); ++a)
        image[a] = static_cast<std::uint8_t>(a * 7 + seed);
    image[kSettingsChecksum] = SettingsChecksum(image);
    return image;
}

// The first `length` bytes of the image as Intel HEX, CR LF after every line.
inline std::string HexOf(const EepromImage& image, int length = static_cast<int>(kEepromSize))
{
    std::vector<std::string> lines;
    BinToHex(lines, image, length);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}
