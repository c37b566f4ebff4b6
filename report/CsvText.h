#pragma once
// Records of a CSV text, read as it streams in: fields split at the delimiter, a field in
// double quotes may hold the delimiter, quotes (doubled) and line breaks. Lines end in
// CR LF, LF or CR.
//
// Whatever a file holds, reading it costs a bounded amount of memory: a line is held up
// to kLongestLine bytes and a record up to kLongestRecord; a longer line is passed over
// without being kept, and a record that would grow longer is given up.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A journal record is one line of well under a kilobyte; a line longer than this is no
// record of any journal.
inline constexpr std::size_t kLongestLine = 64 * 1024;
// A record whose quoted fields hold line breaks spans several lines; together they stay
// within this.
inline constexpr std::size_t kLongestRecord = 64 * 1024;

// Fills the buffer with the next bytes of a text; how many, 0 at its end. A source that
// cannot be read raises an exception.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// A source that gives the bytes of `text` (which must outlive it).
ByteSource TextSource(std::string_view text);

enum class LineEnd { None, Lf, Cr, CrLf };

struct TextLine {
    std::string text;  // without its line end; empty when tooLong
    LineEnd end = LineEnd::None;
    std::size_t number = 0;  // from 1
    bool tooLong = false;    // over kLongestLine bytes: its bytes were passed over, not kept
};

// The physical lines of a byte source.
class LineReader {
public:
    explicit LineReader(ByteSource source);

    // The next line; false at the end of the text. With `stopWhenTooLong` a line over
    // kLongestLine is given as tooLong as soon as it is, its rest not read (for a first
    // line that decides whether the rest is read at all).
    bool Next(TextLine& line, bool stopWhenTooLong = false);

private:
    bool Fill();

    ByteSource source_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    bool ended_ = false;
    std::size_t number_ = 0;
};

// Splits one line into fields; false when a quote opened in it is still open at its end.
bool SplitLine(std::string_view line, char delimiter, std::vector<std::string>& fields);

struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;        // the line it starts on, from 1
    bool unterminated = false;   // a quoted field ran to the end of the text, or past kLongestRecord
    bool tooLong = false;        // its first line is over kLongestLine: no fields were read
};

class CsvReader {
public:
    // Reads on from where `lines` stands (a header line taken off it already stays taken).
    CsvReader(LineReader& lines, char delimiter);

    // The next record; false at the end of the text.
    bool Next(CsvRecord& record);

    // Gives up the record just read but for its first line: reading goes on at the line
    // after the one it started on. A broken record (a stray quote) thus never takes the
    // records after it along.
    void ResumeAfterFirstLine();

private:
    bool NextLine(TextLine& line);

    LineReader& lines_;
    char delimiter_;
    std::vector<TextLine> current_;  // the lines of the record just read
    std::deque<TextLine> replay_;    // lines given back, read again before any new one
};
