/*
 * Parses INI text into sections of key and value entries kept in file order, and answers reads by
 * searching them linearly. SetText splits the text into lines for SetStrings, which replaces the
 * whole content; lookups by name go through FindSection and FindEntry. Names match without regard
 * to ASCII case, and the first of several equal names wins.
 */
#include "programmer/MemIniFile.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
// trimmed away as blanks.
bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

// Only a to z are folded; other bytes, such as those of Cyrillic letters, have to match exactly.
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line after each one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Whole text must be a number of int range; leading '+' is accepted as the platform does.
bool ParseInteger(std::string_view text, int& value)
{
    int base = 10;
    // "0x1F" gives 31 and "+5" gives 5, while "+-5", "0x-5" and a bare "0x" are refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    } else if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-') return false;
    }
    if (text.empty()) return false;
    if (base == 16 && text[0] == '-') return false;
    long long parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    // Parsing in long long lets 0xFFFFFFFF be refused as out of int range instead of wrapping to
    // -1. A refusal leaves value unchanged.
    if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

void TMemIniFile::SetText(std::string_view text)
{
    SetStrings(SplitLines(text));
}

// Builds the sections aside and moves them in at the end, so an exception on the way leaves the
// old content in place.
void TMemIniFile::SetStrings(const std::vector<std::string>& lines)
{
    std::vector<Section> parsed;
    // Entries of a section whose name was already taken go nowhere.
    Section* current = nullptr;
    Section discarded;
    for (const std::string& raw : lines) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = Trim(line.substr(1, line.size() - 2));
            const bool taken = std::ranges::any_of(parsed, [&](const Section& s) { return SameName(s.Name, name); });
            if (taken) {
                discarded.Entries.clear();
                current = &discarded;
            } else {
                parsed.push_back(Section{std::string(name), {}});
                // Set anew after each push_back, which may move the sections and invalidate the
                // old pointer.
                current = &parsed.back();
            }
            continue;
        }
        // The first '=' splits the line, so A=B=C gives key A and value B=C. Lines without '=' or
        // ahead of the first section header are dropped.
        const std::size_t equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos) continue;
        current->Entries.push_back(
            Entry{std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))});
    }
    sections_ = std::move(parsed);
}

// The result points into sections_, so it must not be kept across a SetStrings call.
const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const
{
    const auto it = std::ranges::find_if(sections_, [&](const Section& s) { return SameName(s.Name, name); });
    return it == sections_.end() ? nullptr : &*it;
}

const TMemIniFile::Entry* TMemIniFile::FindEntry(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr) return nullptr;
    const auto it = std::ranges::find_if(found->Entries, [&](const Entry& e) { return SameName(e.Key, key); });
    return it == found->Entries.end() ? nullptr : &*it;
}

bool TMemIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindEntry(section, key) != nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    const Entry* entry = FindEntry(section, key);
    return std::string(entry != nullptr ? std::string_view(entry->Value) : defaultValue);
}

int TMemIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const Entry* entry = FindEntry(section, key);
    int value = 0;
    // A value that is not a whole int counts as missing: both cases give the default.
    if (entry == nullptr || !ParseInteger(entry->Value, value)) return defaultValue;
    return value;
}

std::vector<std::string> TMemIniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const Section& s : sections_) names.push_back(s.Name);
    return names;
}

// An unknown section gives an empty list. A key that occurs twice is listed twice, although
// FindEntry reaches only the first.
std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section))
        for (const Entry& e : found->Entries) keys.push_back(e.Key);
    return keys;
}
