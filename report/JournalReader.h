#pragma once
// Reads every month file of a journal folder: today's `YYYY-MM-<station>.csv` (";",
// byte order mark) and the older `YYYY-MM.csv` (",", the first ten columns), each by
// the names of its header line. Every row is checked; a row that does not hold up is
// skipped and counted against its file, and so is every row of a file whose header is
// not a journal's. Nothing is skipped without being counted.
#include "report/JournalRow.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class SkipReason {
    FieldCount,    // not as many fields as the header has columns
    OpenQuote,     // a quote that never closes
    DateTime,      // a date or a time that does not read
    Verdict,       // no action, or a verdict that is none of the journal's
    NotAJournal,   // the file's header is not a journal's
};
inline constexpr std::size_t kSkipReasons = 5;

// The operator's words for a reason: "неверное число полей", ...
const char* SkipReasonText(SkipReason reason);

// What became of one file.
struct JournalFile {
    std::string name;  // the file's name in the folder
    std::size_t rowsRead = 0;
    std::array<std::size_t, kSkipReasons> skipped{};
    std::vector<std::size_t> skippedLines;  // where the skipped rows start, from 1
    std::string problem;  // the file could not be read at all: why

    std::size_t SkippedRows() const;
};

struct Journal {
    std::vector<JournalRow> rows;  // by date and time; rows of one moment in reading order
    std::vector<JournalFile> files;
    std::string folderProblem;  // the folder could not be listed: why

    std::size_t SkippedRows() const;
};

// The folder's `*.csv` files, by name. A folder that is not there reads as no files.
Journal ReadJournalFolder(const std::string& folder);

// One file's contents, read as the folder reader reads it; rows go to the end of
// `journal.rows` (ReadJournalFolder puts them in time order after the last file).
void ReadJournalText(std::string_view text, const std::string& fileName, Journal& journal);

// The station part of a month file's name: "ST-7" of "2026-12-ST-7.csv"; empty for
// "2026-12.csv" and anything else.
std::string StationOfFileName(std::string_view fileName);

// "YYYY-MM-DD" of a real calendar day.
bool IsCalendarDate(std::string_view text);
