#pragma once
// One line of a scenario as a row of words, and the values the words stand for. Every
// reading either yields a value in its range or raises the line's error, so the parser
// above it never sees a malformed number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScenarioLine {
public:
    // The text is one line without its end; a '#' starts a comment.
    ScenarioLine(int number, std::string_view text);

    int Number() const { return number_; }
    bool AtEnd() const { return next_ == words_.size(); }
    // The next word, lower-cased where it is ASCII; empty at the end.
    std::string PeekKeyword() const;
    // Takes the next word if it is the keyword (ASCII, any case).
    bool Accept(std::string_view keyword);
    // Takes the next word; at the end raises "после "<after>" ожидается <what>".
    std::string_view Take(std::string_view after, std::string_view what);
    // Raises unless the line is used up.
    void ExpectEnd() const;

    // Value readers. `after` names the word before the value, for the messages.
    std::uint16_t TakeWord(std::string_view after);            // command or status word, hex
    // A command word with an optional arrival: "3D00" (arrival 0) or "3D00/2".
    std::uint16_t TakeWordAndArrival(std::string_view after, int& arrival);
    std::uint8_t TakeByte(std::string_view after);             // 0..255, decimal or 0x hex
    int TakeNumber(std::string_view after, int low, int high, std::string_view what);
    // An address in a memory of `size` bytes (at least one), decimal or 0x hex ("174",
    // "0x00AE"); `what` names the cell for the message ("ячейки EEPROM").
    std::uint32_t TakeAddress(std::string_view after, std::uint32_t size, std::string_view what);
    // Milliseconds; "never" gives std::nullopt when allowed.
    std::optional<std::int64_t> TakeDuration(std::string_view after, bool neverAllowed);

    [[noreturn]] void Fail(const std::string& text) const;

private:
    int number_;
    std::vector<std::string_view> words_;
    std::size_t next_ = 0;
};

// A word as the messages quote it: shortened, control bytes and broken UTF-8 replaced.
std::string Quote(std::string_view word);
// A byte as a scenario writes it: "0x" and two upper-case hex digits, e.g. "0x2A".
std::string ByteLiteral(std::uint8_t byte);
// An address as the station's messages write it: "0x" and four upper-case hex digits.
std::string AddressLiteral(std::uint32_t address);
