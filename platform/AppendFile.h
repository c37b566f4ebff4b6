#pragma once
// Appending records to a file that only grows (the day's log, the verdict journal).
// Each call writes its text in one piece at the end of the file and waits until it is
// on the disk, so a crash or a power cut loses at most the record being written, and
// records of two programs appending to one file never interleave within a line.
// A text that cannot be written whole (a full disk, a file that may grow no further) is
// cut off again, so the file keeps ending where it did; a file this call created is
// then removed, and the next call creates it anew with its header.
#include <string>
#include <string_view>

// Appends `text` to the file at `path`, creating the file and its folders when they are
// missing; a file that this call creates gets `header` first. Raises StationError with
// the Russian reason when the file cannot be written.
void AppendToFile(const std::string& path, std::string_view text, std::string_view header = {});
