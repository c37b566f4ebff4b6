#pragma once
// Appending records to a file that only grows (the day's log, the verdict journal).
// Each call writes its text in one piece at the end of the file and waits until it is
// on the disk, so a crash or a power cut loses at most the record being written, and
// records of two programs appending to one file never interleave within a line.
// A text that cannot be written whole (a full disk, a file that may grow no further) is
// cut off again, so the file keeps ending where it did.
//
// A file with a header never exists without it: a missing one is written whole, header
// and text, under a temporary name in its folder (".<name>.<pid>.<n>.tmp"), synced, and
// then moved to its name in a way that never replaces a file. Of two programs creating it
// at once, one wins and the other appends its text to the winner's file. A folder that
// keeps no hard links (POSIX) gets the file created exclusively and written in one piece.
// A file without a header is created exclusively by its first text.
//
// The writers of one file take turns by an exclusive lock on the one byte at
// kAppendWritersLockOffset, held from reading the file's size to the end of the write (and
// any cutting back); a program of someone else's that appends to a journal may take it too.
#include <cstdint>
#include <string>
#include <string_view>

// Far past any real end of a file, so no reader ever meets the lock.
inline constexpr std::int64_t kAppendWritersLockOffset = 0x7FFFFFFFFFFFFFFE;

// The line end the text's own lines use ("\r\n" in the journal, "\n" in the day's log);
// empty for a text that does not end a line. A file found not ending in it (a line torn
// by a power cut or a killed program) gets it before the text, so the text starts a line
// of its own and the torn one stays one bad line.
inline std::string_view LineEndOf(std::string_view text)
{
    if (text.ends_with("\r\n"))
        return "\r\n";
    if (text.ends_with('\n'))
        return "\n";
    return {};
}

// Appends `text` to the file at `path`, creating the file and its folders when they are
// missing; a file that this call creates gets `header` first. Raises StationError with
// the Russian reason when the file cannot be written; the file is then as it was.
void AppendToFile(const std::string& path, std::string_view text, std::string_view header = {});
