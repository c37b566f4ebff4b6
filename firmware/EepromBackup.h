#pragma once
// Every EEPROM image read from a unit is also written to a file, so that a unit's
// settings survive a crash or a closed program between the two firmware loads.
// The file is Intel HEX of the 512 bytes, named by date and time
// (eeprom-20261215-142307.hex), written to a temporary file of its own first and then
// renamed, so a file of that name is always whole. Two stations may share one data
// folder: the final name is taken only when nobody holds it yet, otherwise the next
// suffix (-2, -3, ...), so every read is kept.
#include "firmware/SettingsBlock.h"

#include <cstdint>
#include <functional>
#include <string>

class EepromBackup {
public:
    // `stamp` gives the date and time for the name, "20261215-142307" (TimeStamp of the
    // station's calendar, so a backup's name tells the time its log and journal tell).
    EepromBackup(std::string folder, std::function<std::string()> stamp);

    // Writes the image; returns the file's path. Raises StationError with the reason
    // when the file cannot be written.
    std::string Save(const EepromImage& image);

    // The name's form for a calendar time, seconds since 1970, in the local time zone.
    static std::string TimeStamp(std::int64_t secondsSince1970);

private:
    std::string folder_;
    std::function<std::string()> stamp_;
};
