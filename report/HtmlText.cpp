/*
 * Turns raw journal bytes into page text in a single pass from left to right. The three public
 * functions differ only in how CR and LF come out; each hands its text to Write, which settles
 * line breaks first, then the five markup characters, and leaves the rest to Sequence to decode
 * and Allowed to judge. Nothing is kept between calls.
 */
#include "HtmlText.h"

#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

enum class Breaks { Keep, Html, Space };

// The length of the well-formed UTF-8 sequence at `i`, and its code point; 0 when the
// bytes there are no such sequence.
std::size_t Sequence(std::string_view text, std::size_t i, std::uint32_t& code)
{
    // Unsigned, since where char is signed a byte such as 0xEF would be negative and pass for
    // ASCII below.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    std::size_t length = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop reads on: the text may end in mid-sequence.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms fall under `least`: C0 BC decodes to 0x3C, a "<", but two bytes must give at
    // least 0x80.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// A character an HTML page may hold as text and an XML document too.
bool Allowed(std::uint32_t code)
{
    if (code == '\t' || code == '\n' || code == '\r')
        return true;
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
        return false;
    if (code >= 0xFDD0 && code <= 0xFDEF)
        return false;
    // The last two code points of each plane: 0x1FFFE and 0x1FFFF both mask to 0xFFFE.
    return (code & 0xFFFE) != 0xFFFE;
}

std::string Write(std::string_view text, Breaks breaks)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if ((c == '\r' || c == '\n') && breaks != Breaks::Keep) {
            out += breaks == Breaks::Html ? "<br/>" : " ";
            // CR LF is one break, not two.
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; ++i; continue;
        case '<': out += "&lt;"; ++i; continue;
        case '>': out += "&gt;"; ++i; continue;
        case '"': out += "&quot;"; ++i; continue;
        case '\'': out += "&#39;"; ++i; continue;
        default: break;
        }
        std::uint32_t code = 0;
        const std::size_t length = Sequence(text, i, code);
        if (length == 0) {
            out += kReplacement;
            // Only one byte is passed over, so E2 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        if (Allowed(code))
            out.append(text.substr(i, length));
        else
            out += kReplacement;
        i += length;
    }
    return out;
}

}  // namespace

std::string Escaped(std::string_view text)
{
    return Write(text, Breaks::Keep);
}

std::string EscapedLines(std::string_view text)
{
    return Write(text, Breaks::Html);
}

std::string EscapedOneLine(std::string_view text)
{
    return Write(text, Breaks::Space);
}
