/*
 * Splits one scenario line into words and turns them into checked numbers, addresses and times.
 * The words are consumed from left to right through next_, which only moves forward, so the order
 * of the calls is the grammar of the statement. The helpers at the top report bad text with an
 * empty optional, and the Take methods turn that into an error that names the line, the word
 * before the value and the word found. Quote makes scenario text fit to show in those errors.
 */
#include "ScenarioLine.h"

#include "platform/StationError.h"

#include <cstdio>

namespace {

constexpr std::int64_t kLongestMs = 24LL * 60 * 60 * 1000;  // a day: longer than any test
constexpr std::size_t kQuotedBytes = 40;
// Seven digits, which is why the arrival is parsed with a limit of 7; the value also fits an int.
constexpr std::int64_t kMaxArrival = 1'000'000;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only word is lowered, so keyword must be passed in lower case or it can never match.
bool SameKeyword(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(word[i]) != keyword[i])
            return false;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Hex digits after an optional 0x; at most maxDigits of them.
std::optional<unsigned> ParseHex(std::string_view text, std::size_t maxDigits)
{
    // The size test leaves a bare "0x" whole, and it then fails on the 'x'. The prefix does not
    // count towards maxDigits; the callers ask for at most 8 digits, which fit 32 bits.
    if (text.size() > 2 && text[0] == '0' && Lower(text[1]) == 'x')
        text.remove_prefix(2);
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
}

// Accepts digits alone, so a sign is refused. The limit counts leading zeros too: "0255" is too
// long for a limit of 3. The callers allow at most 9 digits, which keeps the sum far from
// overflow.
std::optional<std::int64_t> ParseDecimal(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "9", "2.5", "0.75" followed by a unit ("ms", "s", "min"); at most three decimals.
std::optional<std::int64_t> ParseDuration(std::string_view number, std::string_view unit)
{
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view {} : number.substr(point + 1);
    if (point != std::string_view::npos && fraction.empty())
        return std::nullopt;
    // Nine digits of whole minutes still fit 64 bits once turned into milliseconds, so the day
    // limit can be checked afterwards by the caller.
    const auto w = ParseDecimal(whole, 9);
    const auto f = fraction.empty() ? std::optional<std::int64_t> {0} : ParseDecimal(fraction, 3);
    if (!w || !f)
        return std::nullopt;
    std::int64_t thousandths = *f;
    // Pads the fraction to three places: for "2.5" the 5 becomes 500, so 2.5 s is 2000 + 500 =
    // 2500 ms, and "0.75" min is 750 * 60 = 45000 ms.
    for (std::size_t i = fraction.size(); i < 3; ++i)
        thousandths *= 10;
    // A millisecond is the smallest step kept, so a fraction of one is refused rather than
    // rounded.
    if (SameKeyword(unit, "ms"))
        return fraction.empty() ? w : std::nullopt;
    if (SameKeyword(unit, "s"))
        return *w * 1000 + thousandths;
    if (SameKeyword(unit, "min"))
        return (*w * 1000 + thousandths) * 60;
    return std::nullopt;
}

bool IsUnitWord(std::string_view word)
{
    return SameKeyword(word, "ms") || SameKeyword(word, "s") || SameKeyword(word, "min");
}

// Length of the well-formed UTF-8 sequence at the start of text, 0 when there is none:
// only the shortest form of a scalar value counts, so overlong forms, surrogates and
// anything above U+10FFFF are as broken as a stray continuation byte.
std::size_t WellFormedLength(std::string_view text)
{
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(0);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // range of the second byte; later ones are always 80..BF
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;  // below: overlong
        if (c == 0xED)
            high = 0x9F;  // above: surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;  // below: overlong
        if (c == 0xF4)
            high = 0x8F;  // above: past U+10FFFF
    } else {
        return 0;  // continuation bytes, C0, C1 (overlong only) and F5..FF
    }
    // The size is compared first, so the second byte is read only when the text has one.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
    return length;
}

}  // namespace

std::string Quote(std::string_view word)
{
    std::string out = "\"";
    std::size_t i = 0;
    // The limit is checked where a character starts, so one that begins at byte 39 is still copied
    // whole and the quote may run a little past 40 bytes instead of ending in half a character.
    while (i < word.size() && i < kQuotedBytes) {
        const auto c = static_cast<unsigned char>(word[i]);
        const std::size_t length = WellFormedLength(word.substr(i));
        // One byte is replaced at a time and the next is tried afresh, so a broken sequence does
        // not swallow a good character after it.
        if (length == 0 || c < 0x20 || c == 0x7F) {
            out += '?';
            ++i;
            continue;
        }
        out.append(word.substr(i, length));
        i += length;
    }
    if (i < word.size())
        out += "...";
    return out + "\"";
}

std::string ByteLiteral(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

// Four digits are the least, not the most: 0xAE gives "0x00AE", while 0x12345 keeps all five
// digits.
std::string AddressLiteral(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address));
    return text;
}

// The words are views into the given text, not copies, so that text must outlive the line object.
// A '#' cuts even inside a word: "9#s" leaves "9".
ScenarioLine::ScenarioLine(int number, std::string_view text) : number_(number)
{
    text = text.substr(0, text.find('#'));
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        if (i > start)
            words_.push_back(text.substr(start, i - start));
    }
}

std::string ScenarioLine::PeekKeyword() const
{
    std::string word(AtEnd() ? std::string_view {} : words_[next_]);
    for (char& c : word)
        c = Lower(c);
    return word;
}

bool ScenarioLine::Accept(std::string_view keyword)
{
    if (AtEnd() || !SameKeyword(words_[next_], keyword))
        return false;
    ++next_;
    return true;
}

// Returns the word in its original case. Fail throws, so the index below is used only while a word
// remains.
std::string_view ScenarioLine::Take(std::string_view after, std::string_view what)
{
    if (AtEnd())
        Fail("после " + Quote(after) + " ожидается " + std::string(what));
    return words_[next_++];
}

void ScenarioLine::ExpectEnd() const
{
    if (!AtEnd())
        Fail("лишнее слово " + Quote(words_[next_]) + " в конце строки");
}

void ScenarioLine::Fail(const std::string& text) const
{
    throw StationError("Ошибка в сценарии, строка " + std::to_string(number_) + ": " + text);
}

std::uint16_t ScenarioLine::TakeWord(std::string_view after)
{
    static constexpr std::string_view kWhat = "шестнадцатеричное слово, например 3D00";
    const std::string_view word = Take(after, kWhat);
    const auto value = ParseHex(word, 4);
    if (!value)
        Fail("после " + Quote(after) + " ожидается " + std::string(kWhat) + ", а не " + Quote(word));
    return static_cast<std::uint16_t>(*value);
}

// Without a slash the whole word is the command and arrival becomes 0, which the text itself
// cannot ask for: "3D00/2" gives 0x3D00 and 2, while "3D00/0" and "3D00/" are refused.
std::uint16_t ScenarioLine::TakeWordAndArrival(std::string_view after, int& arrival)
{
    static constexpr std::string_view kWhat = "командное слово, например 3D00 или 3D00/2";
    const std::string_view word = Take(after, kWhat);
    const std::size_t slash = word.find('/');
    const auto value = ParseHex(word.substr(0, slash), 4);
    if (!value)
        Fail("после " + Quote(after) + " ожидается " + std::string(kWhat) + ", а не " + Quote(word));
    arrival = 0;
    if (slash != std::string_view::npos) {
        const auto n = ParseDecimal(word.substr(slash + 1), 7);
        if (!n || *n < 1 || *n > kMaxArrival)
            Fail("в " + Quote(word) + " после \"/\" ожидается номер повторения команды от 1 до " +
                 std::to_string(kMaxArrival));
        arrival = static_cast<int>(*n);
    }
    return static_cast<std::uint16_t>(*value);
}

std::uint8_t ScenarioLine::TakeByte(std::string_view after)
{
    static constexpr std::string_view kWhat = "байт: число от 0 до 255 или от 0x00 до 0xFF";
    const std::string_view word = Take(after, kWhat);
    const bool hex = word.size() > 2 && word[0] == '0' && Lower(word[1]) == 'x';
    // Digits without a prefix are decimal here, unlike in TakeWord: "10" is ten and "2A" is
    // refused, while "0x2A" fails as decimal and gets its value, 42, from the hex branch.
    std::optional<std::int64_t> value = ParseDecimal(word, 3);
    if (hex) {
        const auto h = ParseHex(word, 2);
        value = h ? std::optional<std::int64_t> {*h} : std::nullopt;
    }
    if (!value || *value > 255)
        Fail("после " + Quote(after) + " ожидается " + std::string(kWhat) + ", а не " + Quote(word));
    return static_cast<std::uint8_t>(*value);
}

// Both bounds are included. Since ParseDecimal knows no sign and stops at 9 digits, a range below
// 0 or above 999999999 could not be reached in full.
int ScenarioLine::TakeNumber(std::string_view after, int low, int high, std::string_view what)
{
    const std::string expected =
        std::string(what) + " от " + std::to_string(low) + " до " + std::to_string(high);
    const std::string_view word = Take(after, expected);
    const auto value = ParseDecimal(word, 9);
    if (!value || *value < low || *value > high)
        Fail("после " + Quote(after) + " ожидается " + expected + ", а не " + Quote(word));
    return static_cast<int>(*value);
}

// A size of 0 would wrap size - 1 in the message, hence the need for at least one byte. With a
// size of 512, 511 and "0x01FF" are taken and 512 is refused.
std::uint32_t ScenarioLine::TakeAddress(std::string_view after, std::uint32_t size, std::string_view what)
{
    const std::string expected =
        "адрес " + std::string(what) + " от " + AddressLiteral(0) + " до " + AddressLiteral(size - 1);
    const std::string_view word = Take(after, expected);
    const bool hex = word.size() > 2 && word[0] == '0' && Lower(word[1]) == 'x';
    std::optional<std::int64_t> value = ParseDecimal(word, 9);
    if (hex) {
        const auto h = ParseHex(word, 8);
        value = h ? std::optional<std::int64_t> {*h} : std::nullopt;
    }
    if (!value || *value >= size)
        Fail("после " + Quote(after) + " ожидается " + expected + ", а не " + Quote(word));
    return static_cast<std::uint32_t>(*value);
}

// An empty result means "never" and nothing else, because a malformed time raises an error.
std::optional<std::int64_t> ScenarioLine::TakeDuration(std::string_view after, bool neverAllowed)
{
    const std::string expected =
        std::string("время, например 9 s, 2.5 s или 750 ms") + (neverAllowed ? ", или never" : "");
    const std::string_view word = Take(after, expected);
    if (neverAllowed && SameKeyword(word, "never"))
        return std::nullopt;
    // The unit may be glued to the number ("9s") or follow it as the next word ("9 s").
    std::size_t split = 0;
    while (split < word.size() && ((word[split] >= '0' && word[split] <= '9') || word[split] == '.'))
        ++split;
    std::string_view number = word.substr(0, split);
    std::string_view unit = word.substr(split);
    std::string shown(word);
    // The following word is consumed only if it is a unit, so any other word stays for the
    // statement's reader. The test comes before the "0" case below, so that "0 s" uses up both
    // words.
    if (unit.empty() && !AtEnd() && IsUnitWord(words_[next_])) {
        unit = words_[next_++];
        shown += ' ';
        shown += unit;
    }
    // Nothing needs a unit: "0" alone is no time at all.
    const auto ms = word == "0" ? std::optional<std::int64_t> {0} : ParseDuration(number, unit);
    if (!ms)
        Fail("после " + Quote(after) + " ожидается " + expected + ", а не " + Quote(shown));
    // Exactly a day passes: "1440 min" is 86400000 ms, while "1441 min" is refused.
    if (*ms > kLongestMs)
        Fail("после " + Quote(after) + " ожидается время не больше суток, а не " + Quote(shown));
    return ms;
}
