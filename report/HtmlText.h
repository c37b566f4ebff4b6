#pragma once
// Text from the journal made safe for the page: & < > " ' written as references, and
// whatever is no character of an HTML page or an XML document (broken UTF-8, control
// characters, noncharacters) shown as U+FFFD, so the page always parses and nothing
// vanishes without a trace.
#include <string>
#include <string_view>

// Line breaks stay as they are.
std::string Escaped(std::string_view text);
// Each line break (CR LF, LF or CR) becomes <br/>.
std::string EscapedLines(std::string_view text);
// Each line break becomes a space: for a chart's labels.
std::string EscapedOneLine(std::string_view text);
