#pragma once
// Reads every month file of a journal folder: today's `YYYY-MM-<station>.csv` (";",
// byte order mark) and the older `YYYY-MM.csv` (",", the first ten columns), each by
// the names of its header line. Every row is checked; a row that does not hold up is
// skipped and counted against its file. A file whose first line is not a journal's
// header is passed over there, read no further, and named. A record that two files (or
// one file twice) hold is counted once, and the copy left out is counted against its
// file. Nothing is left out without being counted.
#include "report/CsvText.h"
#include "report/JournalRow.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class SkipReason {
    FieldCount,    // not as many fields as the header has columns
    OpenQuote,     // a quote that never closes
    DateTime,      // a date or a time that does not read
    Verdict,       // no action, or a verdict that is none of the journal's
    NotAJournal,   // the file's first line is not a journal's header: the file was passed over
    TooLong,       // a line over kLongestLine bytes
};
inline constexpr std::size_t kSkipReasons = 6;

// The operator's words for a reason: "неверное число полей", ...
const char* SkipReasonText(SkipReason reason);

// The lines where a file's skipped rows start: how many, and the first of them. A file of
// a million broken lines keeps twenty numbers, not a million.
class SkippedLines {
public:
    static constexpr std::size_t kKept = 20;

    void Add(std::size_t line)
    {
        if (first_.size() < kKept)
            first_.push_back(line);
        ++count_;
    }
    std::size_t size() const { return count_; }
    // The first kKept of them, from 1.
    const std::vector<std::size_t>& First() const { return first_; }

private:
    std::vector<std::size_t> first_;
    std::size_t count_ = 0;
};

// What became of one file.
struct JournalFile {
    std::string name;  // the file's name in the folder
    std::size_t rowsRead = 0;  // rows that hold up, duplicates among them
    std::array<std::size_t, kSkipReasons> skipped{};
    SkippedLines skippedLines;
    std::string problem;  // the file could not be read at all: why
    // Its records that another file (or this one, earlier) holds as well, left out of
    // the figures: how many, and of which file the copy counted is.
    std::size_t duplicates = 0;
    std::vector<std::pair<std::string, std::size_t>> duplicatesOf;

    std::size_t SkippedRows() const;
    // Its first line is no journal's header: nothing of it was read.
    bool PassedOver() const { return skipped[static_cast<std::size_t>(SkipReason::NotAJournal)] != 0; }
};

struct Journal {
    std::vector<JournalRow> rows;  // by date and time; rows of one moment in reading order
    std::vector<JournalFile> files;
    std::string folderProblem;  // the folder could not be listed: why
    bool folderMissing = false;  // there is no such folder (an unmounted share, a wrong setting)

    std::size_t SkippedRows() const;
    std::size_t Duplicates() const;
};

// The folder's `*.csv` files, by name. A folder that is not there reads as no files.
Journal ReadJournalFolder(const std::string& folder);

// One file's contents, read as the folder reader reads it; rows go to the end of
// `journal.rows` (ReadJournalFolder leaves duplicates out and puts the rows in time
// order after the last file).
void ReadJournalText(std::string_view text, const std::string& fileName, Journal& journal);

// The same, of a text as it streams in (a file as it is read). A source that raises
// leaves the file listed with the reason and none of its rows.
void ReadJournalStream(const ByteSource& source, const std::string& fileName, Journal& journal);

// Leaves out every row that an earlier one repeats (the same unit run, action, date and
// time; without a unit run, the same record in every field), counting each against its
// file. Of a record that several files hold, the copy of the file with the most rows is
// kept, of equal files the one of the shortest name: a copy that Windows makes ("… -
// копия.csv") is never fuller than its original and always has the longer name.
void LeaveOutDuplicates(Journal& journal);

// The station part of a month file's name: "ST-7" of "2026-12-ST-7.csv"; empty for
// "2026-12.csv" and anything else.
std::string StationOfFileName(std::string_view fileName);

// "YYYY-MM-DD" of a real calendar day.
bool IsCalendarDate(std::string_view text);
