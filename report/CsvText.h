#pragma once
// Records of a CSV text: fields split at the delimiter, a field in double quotes may hold
// the delimiter, quotes (doubled) and line breaks. Lines end in CR LF, LF or CR.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;        // the line of the text it starts on, from 1
    bool unterminated = false;   // a quoted field ran to the end of the text
};

class CsvReader {
public:
    CsvReader(std::string_view text, char delimiter);

    // The next record; false at the end of the text.
    bool Next(CsvRecord& record);

    // Gives up the record just read but for its first line: reading goes on at the line
    // after the one it started on. A broken record (a stray quote) thus never takes the
    // records after it along.
    void ResumeAfterFirstLine();

private:
    // Moves past a line end at pos_, if there is one; true when there was.
    bool SkipLineEnd();
    bool AtLineEnd() const;
    // Counts the line ends in [from, to).
    void CountLines(std::size_t from, std::size_t to);

    std::string_view text_;
    char delimiter_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t recordStart_ = 0;
    std::size_t recordLine_ = 1;
};
