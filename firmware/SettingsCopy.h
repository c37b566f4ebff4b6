#pragma once
// A copy of a unit's EEPROM on disk (an EEPROM backup, or any file the operator picks)
// read back for the working-firmware load: 512 bytes in Intel HEX whose settings block
// has its right checksum. Anything else is refused before the programmer is touched.
#include "firmware/SettingsBlock.h"

#include <string>

// The largest file taken for a copy: our own copies are 1.4 KB; a file far past that
// is not one.
inline constexpr std::size_t kLargestSettingsCopy = 64 * 1024;

// The image of the copy at `path`. Raises StationError naming the file and why it is not
// a usable copy: it cannot be read (a folder, a FIFO, a missing file), it is not Intel HEX,
// it holds other than 512 bytes, or its settings block's checksum is wrong.
EepromImage ReadSettingsCopy(const std::string& path);

// Whether the copy at `path` would be taken; `why` receives the reason when not.
bool SettingsCopyUsable(const std::string& path, std::string* why = nullptr);
