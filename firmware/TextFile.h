#pragma once
// A firmware file read as a list of text lines.
#include <cstddef>
#include <string>
#include <vector>

// A HEX file for a 16 KB chip is some 45 KB; anything this large is not one.
inline constexpr std::size_t kLargestFirmwareFile = 16 * 1024 * 1024;

// Lines split at CR LF, LF or CR. Raises StationError "Не удается открыть файл "…". …"
// with the system's reason when the file cannot be read, when it is no regular file (a
// folder, a device, a FIFO), or when it is too large to be a firmware file for this
// station (16 MB).
std::vector<std::string> LoadTextLines(const std::string& path);
// The same split of a text already read.
std::vector<std::string> SplitTextLines(const std::string& contents);
