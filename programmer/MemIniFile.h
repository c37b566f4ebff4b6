#pragma once
// An INI text held in memory, the way the chip table is kept.
//
// Parsing, line by line:
//  - each line is trimmed of blanks and control characters (bytes up to 0x20) at both
//    ends; empty lines and lines beginning with ';' are skipped;
//  - "[name]" opens the section `name` (trimmed); lines before the first section are
//    ignored;
//  - "key=value" (split at the first '=') belongs to the current section, key and value
//    each trimmed; other lines are ignored.
// Section and key names compare without regard to ASCII case. When a name repeats,
// the first one counts: a repeated section header adds nothing reachable, and a
// repeated key keeps the first value.
#include <string>
#include <string_view>
#include <vector>

class TMemIniFile {
public:
    // Replaces the whole content. Lines end at CR, LF or CR LF.
    void SetText(std::string_view text);
    void SetStrings(const std::vector<std::string>& lines);
    void Clear() { sections_.clear(); }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // The value of key in section, or defaultValue when either is missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Decimal (optional sign), or hexadecimal when the value is longer than two
    // characters and begins with "0x"/"0X". Missing, malformed or outside int:
    // defaultValue.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // Section names, and the keys of one section, in the order of the text.
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;

private:
    struct Entry {
        std::string Key;
        std::string Value;
    };
    struct Section {
        std::string Name;
        std::vector<Entry> Entries;
    };

    const Section* FindSection(std::string_view name) const;
    const Entry* FindEntry(std::string_view section, std::string_view key) const;

    std::vector<Section> sections_;
};
