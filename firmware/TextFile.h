#pragma once
// A firmware file read as a list of text lines.
#include <string>
#include <vector>

// Lines split at CR LF, LF or CR. Raises StationError "Не удается открыть файл "…". …"
// with the system's reason when the file cannot be read, when it is no regular file (a
// folder, a device, a FIFO), or when it is too large to be a firmware file for this
// station (16 MB).
std::vector<std::string> LoadTextLines(const std::string& path);
