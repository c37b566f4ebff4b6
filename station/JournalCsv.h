#pragma once
// The journal's CSV dialect, field by field: what the verdict journal writes, and what
// the report's export of units writes the same way (";" between fields, CR LF, quotes
// where needed, one physical line a record, a tab before a text a spreadsheet would
// change). Header-only, so the report shares it without the station's library.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

// Put before a field's text that a spreadsheet would otherwise take for a formula or a
// number ("0012345", "+7916...", "=..."); the field is then quoted. Readers drop it.
inline constexpr std::string_view kSpreadsheetTextMark = "\t";

// A message as one line of a log: each line break it brings (CR, LF or CR LF) written as
// a visible "↵". The day's log, the log copy and the journal write it so, and every line
// of those files still starts where a line should.
inline std::string OneLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            line += "↵";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

// Whether a spreadsheet opening the file by double-click would make the text something
// else: a formula (a unit number scanned as "=HYPERLINK(...)"), a number with a sign
// ("+79161234567"), or a number that loses its leading zeros or its last digits.
inline bool SpreadsheetWouldChange(const std::string& text)
{
    if (text.empty())
        return false;
    if (std::string_view("=+-@\t").find(text.front()) != std::string_view::npos)
        return true;
    const bool digitsOnly = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    constexpr std::size_t kDigitsASpreadsheetKeeps = 15;
    return digitsOnly && ((text.size() > 1 && text.front() == '0') || text.size() > kDigitsASpreadsheetKeeps);
}

// A field is quoted when it holds the separator or a quote, with its quotes doubled;
// anything else is written as it is. A record is one physical line: a line break in a
// field is written as "↵" (as in the day's log), so a line cut off by a power cut inside
// quotes never swallows the next record, and a reader never looks past a line's end. A
// text a spreadsheet would change gets a tab in front, in quotes: LibreOffice and Excel
// then keep it as the text it is; the report drops the tab again. A column of numbers
// (`isText` false) is written as it is: a spreadsheet is meant to take it for a number.
inline std::string JournalCsvField(const std::string& field, bool isText)
{
    std::string text = OneLine(field);
    if (isText && SpreadsheetWouldChange(text)) {
        std::string marked(kSpreadsheetTextMark);
        marked += text;
        text = std::move(marked);
    } else if (text.find_first_of(";\"") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}
