/*
 * Turns a settings copy on disk into an EEPROM image through a chain of checks: read under the
 * size limit, convert from Intel HEX, compare the length, then compare the settings checksum. The
 * first check that fails ends the load with a StationError, so an image comes back only after the
 * last one has passed. The yes-or-no question runs the same chain and drops the image.
 */
#include "SettingsCopy.h"

#include "core/HexText.h"
#include "firmware/TextFile.h"
#include "platform/RegularFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "programmer/IntelHex.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why)
{
    throw StationError("Файл \"" + path + "\" не подходит как копия параметров УОО: " + why);
}

}  // namespace

EepromImage ReadSettingsCopy(const std::string& path)
{
    std::string text;
    try {
        text = ReadRegularFile(path, kLargestSettingsCopy);
    } catch (const std::exception& e) {
        Refuse(path, OperatorText(e));
    }
    // One byte more than the EEPROM holds, so that a file reaching past it says so in
    // its own words rather than in the image's bounds.
    std::vector<std::uint8_t> bytes(kEepromSize + 1);
    int length = 0;
    try {
        length = HexToBin(SplitTextLines(text), bytes, static_cast<int>(bytes.size()));
    } catch (const std::exception& e) {
        Refuse(path, "это не файл Intel HEX (" + OperatorText(e) + ")");
    }
    if (length != static_cast<int>(kEepromSize))
        Refuse(path, "в нем " + std::to_string(length) + " байт вместо " + std::to_string(kEepromSize) +
                         " (копия EEPROM ATmega16)");
    EepromImage image{};
    std::copy_n(bytes.begin(), image.size(), image.begin());
    // The sum covers addresses 7 to 173 only; bytes elsewhere in the image are taken as they are.
    if (!SettingsBlockValid(image))
        Refuse(path, "неверная контрольная сумма параметров (в файле 0x" + HexByte(image[kSettingsChecksum]) +
                         ", должна быть 0x" + HexByte(SettingsChecksum(image)) + ")");
    return image;
}

// `why` is left untouched when the copy is taken, so a caller that reuses the string must go by
// the result.
bool SettingsCopyUsable(const std::string& path, std::string* why)
{
    try {
        ReadSettingsCopy(path);
        return true;
    } catch (const std::exception& e) {
        if (why)
            *why = OperatorText(e);
        return false;
    }
}
