#include "ScenarioSwitchboard.h"

#include "platform/StationError.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

namespace {

using Words = std::vector<std::string>;

// A line's words as the reader sees them: the comment cut off, split at blanks, in lower
// case (keywords may be written in any case; the numbers a switch reads are hex or
// decimal either way).
Words WordsOf(std::string_view line)
{
    line = line.substr(0, line.find('#'));
    Words words;
    std::string word;
    for (const char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
            continue;
        }
        word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

std::vector<std::string_view> LinesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// "251", "0xfb": the number a word of a line gives where a switch's line has "{}".
std::optional<int> NumberIn(std::string_view word)
{
    int base = 10;
    if (word.starts_with("0x")) {
        word.remove_prefix(2);
        base = 16;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (word.empty() || error != std::errc {} || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// Whether a line of a scenario is the switch's line `pattern`; its number goes to
// `number`, which must agree with what the switch's other lines gave.
bool Matches(const Words& line, const Words& pattern, const ScenarioSwitch& s, std::optional<int>& number)
{
    if (line.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::size_t hole = pattern[i].find("{}");
        if (hole == std::string::npos) {
            if (line[i] != pattern[i])
                return false;
            continue;
        }
        const std::string_view prefix = std::string_view(pattern[i]).substr(0, hole);
        const std::string_view suffix = std::string_view(pattern[i]).substr(hole + 2);
        std::string_view word = line[i];
        if (word.size() < prefix.size() + suffix.size() || !word.starts_with(prefix) || !word.ends_with(suffix))
            return false;
        word = word.substr(prefix.size(), word.size() - prefix.size() - suffix.size());
        const std::optional<int> value = NumberIn(word);
        if (!value || *value < s.minimum || *value > s.maximum || (number && *number != *value))
            return false;
        number = value;
    }
    return true;
}

constexpr std::size_t kUntaken = static_cast<std::size_t>(-1);

// A line of the loaded text that says something: its place among the text's lines, and
// the switch that took it.
struct Entry {
    std::size_t line = 0;
    Words words;
    std::size_t taken = kUntaken;
};

// Gives the lines of the choice to switch `index`, when every one of them is there.
bool TakeChoice(std::vector<Entry>& entries, std::size_t index, const SwitchChoice& choice, int& number)
{
    const ScenarioSwitch& s = ScenarioSwitches()[index];
    std::vector<Entry*> taken;
    std::optional<int> found;
    for (const std::string_view patternLine : LinesOf(choice.lines)) {
        const Words pattern = WordsOf(patternLine);
        Entry* match = nullptr;
        for (Entry& entry : entries) {
            if (entry.taken != kUntaken || std::find(taken.begin(), taken.end(), &entry) != taken.end())
                continue;
            std::optional<int> tried = found;
            if (Matches(entry.words, pattern, s, tried)) {
                match = &entry;
                found = tried;
                break;
            }
        }
        if (!match)
            return false;
        taken.push_back(match);
    }
    for (Entry* entry : taken)
        entry->taken = index;
    number = found.value_or(s.initial);
    return true;
}

std::size_t IndexOf(std::string_view id)
{
    const std::span<const ScenarioSwitch> all = ScenarioSwitches();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].id == id)
            return i;
    throw std::out_of_range("no training-stand switch " + std::string(id));
}

std::vector<ScenarioSwitchboard::Position> HealthyPositions()
{
    std::vector<ScenarioSwitchboard::Position> positions;
    for (const ScenarioSwitch& s : ScenarioSwitches())
        positions.push_back({0, s.initial});
    return positions;
}

}  // namespace

ScenarioSwitchboard::ScenarioSwitchboard() : positions_(HealthyPositions()) {}

void ScenarioSwitchboard::Load(std::string_view text)
{
    // What does not read is refused whole, with the reader's own message.
    ParseScenario(text);

    std::vector<FileLine> file;
    std::vector<Entry> entries;
    for (const std::string_view line : LinesOf(text)) {
        Words words = WordsOf(line);
        if (!words.empty())
            entries.push_back({file.size(), std::move(words)});
        file.push_back({std::string(line), kNoSwitch});
    }
    std::vector<Position> positions = HealthyPositions();
    const std::span<const ScenarioSwitch> all = ScenarioSwitches();
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t c = 1; c < all[i].choices.size(); ++c)
            if (TakeChoice(entries, i, all[i].choices[c], positions[i].number)) {
                positions[i].choice = c;
                break;
            }
    std::vector<std::string> other;
    for (const Entry& entry : entries) {
        file[entry.line].owner = entry.taken;
        if (entry.taken != kUntaken)
            continue;
        std::string kept = file[entry.line].text;
        while (!kept.empty() && (kept.back() == '\r' || kept.back() == ' ' || kept.back() == '\t'))
            kept.pop_back();
        other.push_back(std::move(kept));
    }
    const bool crlf = !file.empty() && file.front().text.ends_with('\r');

    // The text the file makes is the file itself.
    scenario_ = ParseScenario(text);
    file_ = std::move(file);
    newline_ = crlf ? "\r\n" : "\n";
    other_ = std::move(other);
    loaded_ = positions;
    positions_ = std::move(positions);
}

ScenarioSwitchboard::Position ScenarioSwitchboard::PositionOf(std::string_view id) const
{
    return positions_[IndexOf(id)];
}

void ScenarioSwitchboard::Set(std::string_view id, Position position)
{
    const std::size_t index = IndexOf(id);
    const ScenarioSwitch& s = ScenarioSwitches()[index];
    if (position.choice >= s.choices.size())
        throw std::out_of_range("no choice " + std::to_string(position.choice) + " of " + std::string(id));
    if (s.choices[position.choice].lines.find("{}") == std::string_view::npos)
        position.number = positions_[index].number;  // a choice without a number keeps the one set before
    else
        position.number = std::clamp(position.number, s.minimum, s.maximum);
    std::vector<Position> positions = positions_;
    positions[index] = position;
    try {
        scenario_ = ParseScenario(TextOf(positions));
    } catch (const StationError&) {
        throw StationError(Refusal(index, position));
    }
    positions_ = std::move(positions);
}

std::string ScenarioSwitchboard::Text() const
{
    return TextOf(positions_);
}

std::string ScenarioSwitchboard::TextOf(const std::vector<Position>& positions) const
{
    const std::span<const ScenarioSwitch> all = ScenarioSwitches();
    const auto linesOf = [&](const std::vector<Position>& from, std::size_t i) {
        return SwitchLines(all[i].choices[from[i].choice], from[i].number);
    };
    const auto add = [&](std::string& text, std::string_view lines) {
        for (const std::string_view line : LinesOf(lines))
            text.append(line).append(newline_);
    };
    std::string text;
    std::vector<bool> written(all.size(), false);
    for (const FileLine& line : file_) {
        if (line.owner == kNoSwitch || linesOf(positions, line.owner) == linesOf(loaded_, line.owner)) {
            text += line.text + '\n';
            continue;
        }
        // A moved switch's lines take the place of the first line it stood for.
        if (!written[line.owner] && positions[line.owner].choice != 0)
            add(text, linesOf(positions, line.owner));
        written[line.owner] = true;
    }
    std::vector<bool> inFile(all.size(), false);
    for (const FileLine& line : file_)
        if (line.owner != kNoSwitch)
            inFile[line.owner] = true;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!inFile[i] && positions[i].choice != 0)
            add(text, linesOf(positions, i));
    return text;
}

std::string ScenarioSwitchboard::Refusal(std::size_t index, const Position& position) const
{
    const std::span<const ScenarioSwitch> all = ScenarioSwitches();
    const ScenarioSwitch& s = all[index];
    const std::string mine = SwitchLines(s.choices[position.choice], position.number);
    std::string text = "Переключатель \"" + std::string(s.label) + "\" не встал в положение \"" +
                       std::string(s.choices[position.choice].label) + "\": ";
    const auto clashes = [&](const std::string& lines) {
        try {
            ParseScenario(lines + '\n' + mine + '\n');
            return false;
        } catch (const StationError&) {
            return true;
        }
    };
    // The one line, or the one other switch, that says the same thing: the trainer sees
    // the lines under "Другие строки сценария" and the switches by their captions.
    for (const std::string& line : other_)
        if (clashes(line))
            return text + "о том же говорит строка сценария \"" + line + "\" (в \"Другие строки сценария\")";
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i == index || positions_[i].choice == 0)
            continue;
        if (clashes(SwitchLines(all[i].choices[positions_[i].choice], positions_[i].number)))
            return text + "о том же говорит переключатель \"" + std::string(all[i].label) + "\" (\"" +
                   std::string(all[i].choices[positions_[i].choice].label) + "\")";
    }
    return text + "сценарий с ним не читается";
}

std::vector<std::string> ScenarioSwitchboard::OtherLinesAbout(std::string_view id) const
{
    // What a line is about: its keyword and the thing it names ("network lose", "unit
    // 3d00", "stand ind"), an arrival number left out.
    const auto subject = [](const Words& words) {
        std::string about = words.empty() ? std::string() : words[0];
        if (words.size() > 1)
            about += ' ' + words[1].substr(0, words[1].find('/'));
        return about;
    };
    std::vector<std::string> subjects;
    for (const SwitchChoice& choice : ScenarioSwitches()[IndexOf(id)].choices)
        for (const std::string_view line : LinesOf(choice.lines))
            if (const Words words = WordsOf(line); !words.empty())
                subjects.push_back(subject(words));
    std::vector<std::string> about;
    for (const std::string& line : other_)
        if (std::find(subjects.begin(), subjects.end(), subject(WordsOf(line))) != subjects.end())
            about.push_back(line);
    return about;
}
