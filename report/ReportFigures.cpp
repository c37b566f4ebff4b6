/*
 * Computes the report's figures from checked journal rows. RowsInPeriod or RowsOfUnitNumber picks
 * the rows; ComputeFigures then walks them once, filling tallies by action, reason, station and
 * firmware and building the units, whose results Decide settles after the walk. Rows must come in
 * time order: a unit is dated by its first row, and a test is judged by its last attempt. Units
 * hold indexes into the rows, so the figures are of use only with the very vector they were
 * computed from. UnitOfRows numbers units in order of first appearance, which both RowsInPeriod
 * and ComputeFigures build on.
 */
#include "ReportFigures.h"

#include "procedures/TestLimits.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

// One action's rows as the walk meets them. `seconds` takes only rows that have a duration, so it
// may be shorter than `runs`.
struct ActionTally {
    std::string caption;
    std::size_t runs = 0;
    std::size_t failures = 0;
    std::vector<double> seconds;
};

// Texts that differ only in their numbers, as they come in.
struct ReasonTally {
    std::size_t count = 0;
    std::string text;  // the first text met, numbers and all
    // Keyed by the numbers joined in one string, empty for a text without any. One key means that
    // the numbers never differed.
    std::map<std::string, std::size_t> numbers;  // the numbers of each wording
};

// Words that name one of the station's devices: the unit, the receiver, the programmer,
// the stand's power-line controller, a port. A reason without one of them ("Не удается
// найти указанный файл.") does not say where it happened; its action's caption does.
constexpr std::array<std::string_view, 9> kDeviceWords = {
    "УОО", "УПО", "RQ550L", "рограммат", "контроллер", "COM", "LPT", "Порт", "порт",
};

bool NamesADevice(std::string_view text)
{
    // A search for bytes, case included. "рограммат" lacks its first letter so that it fits the
    // word with a capital or a small one.
    return std::any_of(kDeviceWords.begin(), kDeviceWords.end(),
                       [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the character that ends at `end` (exclusive), or starts at `begin`, is a letter
// of a word a number may be part of: "PN420", "COM1", "шлейф2". Cyrillic letters are two
// bytes in UTF-8, led by D0 or D1.
bool LetterBefore(std::string_view text, std::size_t end)
{
    if (end == 0)
        return false;
    const auto c = static_cast<unsigned char>(text[end - 1]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return true;
    // The last byte of a Cyrillic letter says little alone, so the byte before it is looked at
    // too. In "шлейф2" the digit follows D1 84, a letter; in "№5" it follows 84 96, which is none,
    // so the 5 stands on its own.
    return c >= 0x80 && c <= 0xBF && end >= 2 &&
           (static_cast<unsigned char>(text[end - 2]) == 0xD0 || static_cast<unsigned char>(text[end - 2]) == 0xD1);
}

bool LetterAt(std::string_view text, std::size_t begin)
{
    if (begin >= text.size())
        return false;
    // The lead byte is enough here: the caller passes the place just after a digit, where a
    // character starts.
    const auto c = static_cast<unsigned char>(text[begin]);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == 0xD0 || c == 0xD1;
}

// The text with each number that stands on its own ("11", "12,5", "2.45") written as "…",
// and those numbers, joined by ", ".
std::pair<std::string, std::string> WithoutNumbers(std::string_view text)
{
    std::string pattern, numbers;
    for (std::size_t i = 0; i < text.size();) {
        // Copies what is no number and the digits that belong to a word. In "COM12" the 1 has a
        // letter before it and the 2 has a digit before it, so both stay; without the last test
        // the 2 would be taken for a number.
        if (!Digit(text[i]) || LetterBefore(text, i) || (i > 0 && Digit(text[i - 1]))) {
            pattern += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && Digit(text[end]))
            ++end;
        // A point or comma joins the number only when a digit follows: "12,5" is one number, while
        // the full stop after "11." stays in the pattern.
        if (end + 1 < text.size() && (text[end] == '.' || text[end] == ',') && Digit(text[end + 1])) {
            end += 2;
            while (end < text.size() && Digit(text[end]))
                ++end;
        }
        // Digits that run into a letter, as in "20мА", are part of a word and stay.
        if (LetterAt(text, end)) {
            pattern.append(text.substr(i, end - i));
        } else {
            pattern += "…";
            numbers += (numbers.empty() ? "" : ", ") + std::string(text.substr(i, end - i));
        }
        i = end;
    }
    return {std::move(pattern), std::move(numbers)};
}

void Tally(std::map<std::string, ReasonTally>& reasons, const std::string& text)
{
    // "Потеряно 11 из 50" and "Потеряно 12 из 50" share the pattern "Потеряно … из …" and are told
    // apart by the numbers "11, 50" and "12, 50".
    auto [pattern, numbers] = WithoutNumbers(text);
    ReasonTally& tally = reasons[std::move(pattern)];
    // The count before the increment is zero only for the first text of a pattern.
    if (tally.count++ == 0)
        tally.text = text;
    ++tally.numbers[std::move(numbers)];
}

// Most frequent first, equal counts by their text.
std::vector<ReasonCount> Ranked(std::map<std::string, ReasonTally>& tallies)
{
    std::vector<ReasonCount> reasons;
    reasons.reserve(tallies.size());
    // Texts are moved out of the tallies, so the map is spent after this call.
    for (auto& [pattern, tally] : tallies) {
        ReasonCount reason;
        reason.count = tally.count;
        if (tally.numbers.size() == 1) {
            // One wording only: shown as it reads.
            reason.reason = std::move(tally.text);
        } else {
            reason.reason = pattern;
            for (auto& [numbers, count] : tally.numbers)
                reason.numbers.push_back({numbers, count});
            // The map gives the variants in text order and the stable sort keeps that order among
            // equal counts, so the same journal gives the same list.
            std::stable_sort(reason.numbers.begin(), reason.numbers.end(),
                             [](const NumberVariant& a, const NumberVariant& b) { return a.count > b.count; });
        }
        reasons.push_back(std::move(reason));
    }
    std::sort(reasons.begin(), reasons.end(), [](const ReasonCount& a, const ReasonCount& b) {
        return a.count != b.count ? a.count > b.count : a.reason < b.reason;
    });
    return reasons;
}

// Takes its own copy, since it sorts; the caller's order is left alone. An even count gives the
// mean of the middle two: 1, 3, 10, 20 give 6.5.
std::optional<double> Median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What one unit run came to: its rows by index, in time order.
UnitResult DecideRun(const std::vector<std::size_t>& runRows, const std::vector<JournalRow>& rows, bool& eepromCopyLost)
{
    // A run is finished when the working firmware was loaded without a note, the last attempt of
    // each test passed and no EEPROM copy was lost. A failure along the way then makes the
    // difference between Retested and FirstPass.
    bool workingFirmware = false;
    bool anyFailure = false;
    bool copyLost = false;
    // Each test's last attempt so far.
    std::map<std::string, RowOutcome> lastAttempt;
    for (const std::size_t index : runRows) {
        const JournalRow& row = rows[index];
        // Taken without a check: each row must carry a verdict that OutcomeOf knows.
        const RowOutcome outcome = *OutcomeOf(row.verdict);
        const RecordKind kind = KindOf(row.action);
        // Once set, this stays: a later load that fails does not undo it.
        if (row.action == kWorkingFirmwareLoad && outcome == RowOutcome::Passed)
            workingFirmware = true;
        // A load whose verdict carries a note lost the unit's EEPROM copy.
        if (kind == RecordKind::Load && row.verdict.find(", ") != std::string::npos)
            copyLost = true;
        // Loads, adjustments and check-all itself are no tests. A failed check-all row therefore
        // does not spoil a run whose tests passed in the end.
        if (kind != RecordKind::Test)
            continue;
        // A later attempt overwrites the earlier one, which is why the rows must be in time order.
        // A test that fails and then passes ends as Passed but leaves anyFailure set, so the run
        // comes out as Retested.
        lastAttempt[row.action] = outcome;
        anyFailure = anyFailure || outcome == RowOutcome::Failed;
    }
    // Joined with the old value, so that a later run cannot clear what an earlier one found.
    eepromCopyLost = eepromCopyLost || copyLost;
    const bool lastPassed = std::all_of(lastAttempt.begin(), lastAttempt.end(),
                                        [](const auto& test) { return test.second == RowOutcome::Passed; });
    if (!workingFirmware || !lastPassed || copyLost)
        return UnitResult::Unfinished;
    return anyFailure ? UnitResult::Retested : UnitResult::FirstPass;
}

// A unit of one run is what its run came to. Of several runs under one number: a first
// pass when its first run is one, else retested when a later run is finished, else
// unfinished.
void Decide(TestedUnit& unit, const std::vector<JournalRow>& rows)
{
    // Its runs, in the order of their first rows.
    std::vector<std::pair<std::string_view, std::vector<std::size_t>>> runs;
    // Rows of several runs may be interleaved; each goes to its own run, and the list keeps the
    // order of first rows. The names are views into `rows`.
    for (const std::size_t index : unit.rows) {
        const std::string_view run = rows[index].unitRun;
        auto place = std::find_if(runs.begin(), runs.end(), [&](const auto& r) { return r.first == run; });
        if (place == runs.end()) {
            runs.push_back({run, {}});
            place = runs.end() - 1;
        }
        place->second.push_back(index);
    }
    unit.runs = runs.size();
    unit.result = UnitResult::Unfinished;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const UnitResult result = DecideRun(runs[r].second, rows, unit.eepromCopyLost);
        // The break keeps a first pass from being turned into Retested by a later finished run.
        // Runs that come to Unfinished and then FirstPass make the unit Retested, because its
        // first run was not finished.
        if (r == 0 && result != UnitResult::Unfinished) {
            unit.result = result;
            if (result == UnitResult::FirstPass)
                break;
        } else if (result != UnitResult::Unfinished) {
            unit.result = UnitResult::Retested;
        }
    }
}

void CountUnit(UnitCounts& counts, UnitResult result)
{
    // Adds the unit to the total and to one of the three results, so the three add up to `units`.
    // Rows are counted by the callers.
    ++counts.units;
    switch (result) {
    case UnitResult::FirstPass: ++counts.firstPass; break;
    case UnitResult::Retested: ++counts.retested; break;
    case UnitResult::Unfinished: ++counts.unfinished; break;
    }
}

}  // namespace

std::optional<double> UnitCounts::FirstPassYield() const
{
    // No units means no yield, which is not the same as a yield of zero. With 3 first passes among
    // 4 units it is 0.75.
    if (units == 0)
        return std::nullopt;
    return static_cast<double>(firstPass) / static_cast<double>(units);
}

// A path the station quotes in a message ("Не удалось записать файл "/home/op/…/eeprom"")
// is the file's name alone: the same fault on two stations, or under two users, is one
// reason, and a reason names no local folder.
std::string WithoutFolders(std::string text)
{
    // Goes from one pair of quotes to the next; `open` is the place of the opening quote.
    std::size_t open = 0;
    while ((open = text.find('"', open)) != std::string::npos) {
        const std::size_t close = text.find('"', open + 1);
        // A quote without a partner ends the search, and the rest of the text stays as it is.
        if (close == std::string::npos)
            break;
        const std::string_view quoted = std::string_view(text).substr(open + 1, close - open - 1);
        if (quoted.find_first_of("/\\") != std::string_view::npos) {
            const std::string name = FileNameOfPath(quoted);
            text.replace(open + 1, quoted.size(), name);
            // The text has just changed length, so `close` no longer holds. The new place is past
            // the name and both quotes; otherwise the closing quote would be taken for the next
            // opening one.
            open += name.size() + 2;
        } else {
            open = close + 1;
        }
    }
    return text;
}

std::string ShownReason(const JournalRow& row)
{
    // Folders go first, so a device word in a folder's name does not count as naming the device.
    std::string reason = WithoutFolders(FailureReason(row));
    if (NamesADevice(reason))
        return reason;
    return (row.caption.empty() ? row.action : row.caption) + ": " + reason;
}

std::string FileNameOfPath(std::string_view path)
{
    // Both kinds of slash count on every platform. A path without one is returned whole, and one
    // that ends in a slash gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::vector<std::size_t> UnitOfRows(const std::vector<JournalRow>& rows)
{
    // Each run's number: the last one entered in it.
    std::unordered_map<std::string_view, std::string_view> numberOfRun;
    // A pass of its own, because a number may be entered late in a run while the run's first row
    // already needs its unit. Later rows overwrite, and a row without a number leaves the earlier
    // one standing.
    for (const JournalRow& row : rows)
        if (!row.unitRun.empty()) {
            std::string_view& number = numberOfRun[row.unitRun];
            if (!row.unitNumber.empty())
                number = row.unitNumber;
        }
    // Two maps, so that a run without a number is not joined to a unit whose number happens to
    // read like the run's name.
    std::unordered_map<std::string_view, std::size_t> byNumber, byRun;
    std::vector<std::size_t> units(rows.size(), kNoUnit);
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JournalRow& row = rows[i];
        if (row.unitRun.empty())
            continue;
        const std::string_view number = numberOfRun[row.unitRun];
        auto& index = number.empty() ? byRun : byNumber;
        // `next` is used up only when the key is new. Runs A (number 7), B (no number) and C
        // (number 7) get the units 0, 1 and 0. Numbers thus rise by one in order of first rows,
        // without gaps.
        const auto [place, created] = index.try_emplace(number.empty() ? std::string_view(row.unitRun) : number, next);
        next += created ? 1 : 0;
        units[i] = place->second;
    }
    return units;
}

std::vector<JournalRow> RowsInPeriod(std::vector<JournalRow> rows, const ReportPeriod& period)
{
    const auto inPeriod = [&](const std::string& date) {
        // "YYYY-MM-DD" sorts as text in calendar order. Both ends belong to the period, and an
        // empty end leaves that side open.
        return (period.from.empty() || date >= period.from) && (period.to.empty() || date <= period.to);
    };
    // A unit is in the period by the date of its first record; the rows come in time
    // order, so that is the first row met.
    const std::vector<std::size_t> unitOf = UnitOfRows(rows);
    // By unit: -1 not decided yet, 0 outside, 1 inside. The first row decides for the whole unit:
    // with a period from 2026-12-01, a unit begun on 2026-11-30 loses its December rows too, and
    // one begun on the last day keeps its later ones.
    std::vector<signed char> unitInPeriod;
    std::vector<bool> keep(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t unit = unitOf[i];
        if (unit == kNoUnit) {
            keep[i] = inPeriod(rows[i].date);
            continue;
        }
        if (unit >= unitInPeriod.size())
            unitInPeriod.resize(unit + 1, -1);
        if (unitInPeriod[unit] < 0)
            unitInPeriod[unit] = inPeriod(rows[i].date) ? 1 : 0;
        keep[i] = unitInPeriod[unit] == 1;
    }
    // Closes the gaps in place and in order. `next` is never ahead of `i`, so no row is
    // overwritten before it was read.
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (keep[i]) {
            // Avoids moving a row onto itself.
            if (next != i)
                rows[next] = std::move(rows[i]);
            ++next;
        }
    rows.resize(next);
    return rows;
}

std::vector<JournalRow> RowsOfUnitNumber(std::vector<JournalRow> rows, const std::string& unitNumber)
{
    // The keys are copies and not views, because erase_if moves the rows about while the map is
    // still in use.
    std::unordered_map<std::string, bool> runs;
    // The last number entered decides, as in UnitOfRows: a run first entered as 7 and later as 8
    // belongs to 8 alone, with its earlier rows.
    for (const JournalRow& row : rows)
        if (!row.unitRun.empty() && !row.unitNumber.empty())
            runs[row.unitRun] = row.unitNumber == unitNumber;
    std::erase_if(rows, [&](const JournalRow& row) {
        const auto run = runs.find(row.unitRun);
        // A run in which no number was entered is not in the map, so that is asked before `run` is
        // followed.
        return row.unitRun.empty() || run == runs.end() || !run->second;
    });
    return rows;
}

std::size_t Measurement::WithinLimit() const
{
    if (!limit)
        return values.size();
    // Needs the values in ascending order, as MeasurementTally::Finish leaves them. A value equal
    // to the limit is within it: with the limit 3, the values 1, 3, 3, 5 give 3.
    return static_cast<std::size_t>(std::upper_bound(values.begin(), values.end(), *limit) - values.begin());
}

std::optional<double> Measurement::Median() const
{
    if (values.empty())
        return std::nullopt;
    // The values are sorted already, so this does without the copy that the free Median makes.
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::optional<double> Measurement::Percentile95() const
{
    if (values.empty())
        return std::nullopt;
    // The added 99 rounds the division up: 20 values give (1900 + 99) / 100 = 19, the 19th value
    // at index 18; a single value gives rank 1.
    const std::size_t rank = (values.size() * 95 + 99) / 100;  // nearest rank, from 1
    return values[std::max<std::size_t>(rank, 1) - 1];
}

namespace {

// A value of a measurement as it comes in, and the date of its record.
struct MeasurementTally {
    Measurement measurement;
    std::map<std::string, std::vector<double>> byDate;

    // Keeps the value twice, once for the whole distribution and once for the medians by date.
    void Add(const std::string& date, double value)
    {
        measurement.values.push_back(value);
        byDate[date].push_back(value);
    }
    // Sorts the values, derives both series and moves the result out, so it is called once per
    // tally. The map's ISO keys put days and months in calendar order.
    Measurement Finish()
    {
        std::sort(measurement.values.begin(), measurement.values.end());
        std::map<std::string, std::vector<double>> byMonth;
        for (auto& [date, values] : byDate) {
            // "2026-12-15" goes to "2026-12". The month collects the values themselves, so its
            // median is not a median of daily medians. They must be copied before the next step
            // moves them away.
            std::vector<double>& month = byMonth[date.substr(0, 7)];
            month.insert(month.end(), values.begin(), values.end());
            // A date is in the map only once a value was added, so Median has a result here and in
            // the loop over months.
            measurement.dailyMedian.push_back({date, *Median(std::move(values))});
        }
        for (auto& [month, values] : byMonth)
            measurement.monthlyMedian.push_back({month, *Median(std::move(values))});
        return std::move(measurement);
    }
};

MeasurementTally NewTally(std::string title, std::string action, std::string unit, std::string axis,
                          std::optional<double> limit, bool whole)
{
    MeasurementTally tally;
    tally.measurement.axis = std::move(axis);
    tally.measurement.title = std::move(title);
    tally.measurement.action = std::move(action);
    tally.measurement.unit = std::move(unit);
    tally.measurement.limit = limit;
    tally.measurement.whole = whole;
    return tally;
}

// The values the tests measure, each against the limit its test applies.
std::vector<Measurement> Measurements(const std::vector<JournalRow>& rows)
{
    MeasurementTally lost = NewTally("Потеряно пакетов из " + std::to_string(kLinkTestPackets) +
                                         " — Связь по сети питания",
                                     "ActTNet", "пакетов", "Потеряно пакетов", kLinkTestMostLost, true);
    MeasurementTally faulty =
        NewTally("Ошибочных сообщений — Передача сообщений", "ActLineMsg", "сообщений", "Ошибочных сообщений",
                 kLineMsgMostFaulty, true);
    std::map<int, MeasurementTally> durations;  // by the test's place in check-all
    for (const JournalRow& row : rows) {
        if (row.action == "ActTNet" && row.packetsLost) {
            // A test the operator stopped sent fewer packets: its count is of another whole.
            if (row.packetsSent == kLinkTestPackets)
                lost.Add(row.date, *row.packetsLost);
            else
                ++lost.measurement.leftAside;
        }
        if (row.action == "ActLineMsg" && row.faultyMessages)
            faulty.Add(row.date, *row.faultyMessages);
        if (KindOf(row.action) == RecordKind::Test && row.seconds) {
            // Keyed by the place in the tables, so the durations come out in that order. Only
            // known tests get here, and no two of them share a place.
            auto [place, created] = durations.try_emplace(ActionOrder(row.action));
            if (created)
                place->second = NewTally("", row.action, "с", "Длительность, с", std::nullopt, false);
            // The last caption met names the chart; if none was given, the action's name is put in
            // below.
            if (!row.caption.empty())
                place->second.measurement.title = "Длительность — " + row.caption;
            place->second.Add(row.date, *row.seconds);
        }
    }
    std::vector<Measurement> measurements;
    // A measurement whose values were all left aside is still listed, with its leftAside count and
    // no values. One that the journal does not mention is dropped.
    for (MeasurementTally* tally : {&lost, &faulty})
        if (!tally->measurement.values.empty() || tally->measurement.leftAside)
            measurements.push_back(tally->Finish());
    for (auto& [order, tally] : durations) {
        if (tally.measurement.title.empty())
            tally.measurement.title = "Длительность — " + tally.measurement.action;
        measurements.push_back(tally.Finish());
    }
    return measurements;
}

// Units and failures per name, in the order of the names, an empty one last.
std::vector<GroupCounts> Groups(const std::vector<TestedUnit>& units,
                                const std::function<std::pair<std::string, std::string>(const TestedUnit&)>& keyOf)
{
    std::map<std::pair<std::string, std::string>, GroupCounts> groups;
    for (const TestedUnit& unit : units) {
        // Name and hash together make the key, so firmware files of one name and different
        // contents form separate groups.
        auto key = keyOf(unit);
        GroupCounts& group = groups[key];
        group.name = std::move(key.first);
        group.sha256 = std::move(key.second);
        CountUnit(group.counts, unit.result);
        group.counts.rows += unit.rows.size();
        group.failures += unit.failures;
    }
    std::vector<GroupCounts> list;
    for (auto& [key, group] : groups)
        list.push_back(std::move(group));
    // The map puts an empty name first; this moves it to the end and keeps the order of the
    // others.
    std::stable_partition(list.begin(), list.end(), [](const GroupCounts& group) { return !group.name.empty(); });
    return list;
}

}  // namespace

ReportFigures ComputeFigures(const std::vector<JournalRow>& rows)
{
    ReportFigures figures;
    std::map<std::string, ActionTally> actions;
    std::map<std::string, ReasonTally> reasons, laterReasons;
    std::map<std::string, UnitCounts> stations;
    std::map<std::tuple<std::string, std::string, std::string>, FirmwareUse> firmware;
    const std::vector<std::size_t> unitOf = UnitOfRows(rows);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JournalRow& row = rows[i];
        const bool failed = OutcomeOf(row.verdict) == RowOutcome::Failed;
        ++figures.total.rows;
        // Rows count for the station that wrote them, while a unit counts for the station of its
        // first row. The two may differ when a unit moves between stations.
        ++stations[row.station].rows;

        ActionTally& tally = actions[row.action];
        ++tally.runs;
        tally.failures += failed ? 1 : 0;
        if (row.seconds)
            tally.seconds.push_back(*row.seconds);
        if (!row.caption.empty())
            tally.caption = row.caption;

        if (KindOf(row.action) == RecordKind::Load) {
            std::string file = FileNameOfPath(row.firmwareFile);
            // Keyed by the file's name without its folder, so the same file loaded from two places
            // is one entry, as long as the hash agrees.
            FirmwareUse& use = firmware[{row.action, file, row.firmwareSha256}];
            use.action = row.action;
            if (!row.caption.empty())
                use.caption = row.caption;
            use.file = std::move(file);
            use.sha256 = row.firmwareSha256;
            ++use.loads;
            // A load with a note is a failure in the action's tally but still done here, since its
            // firmware went in.
            use.done += FirmwareLoaded(row.verdict) ? 1 : 0;
        }

        TestedUnit* unit = nullptr;
        if (unitOf[i] == kNoUnit) {
            ++figures.rowsWithoutUnit;
        } else {
            // UnitOfRows numbers units without gaps by their first rows, so a number equal to the
            // size is a new unit. Station, date, operator and program version are those of this
            // first row.
            if (unitOf[i] == figures.units.size()) {
                // Units are numbered in the order of their first rows.
                TestedUnit fresh;
                fresh.id = row.unitRun;
                fresh.station = row.station;
                fresh.date = row.date;
                fresh.operatorName = row.operatorName;
                fresh.programVersion = row.programVersion;
                figures.units.push_back(std::move(fresh));
            }
            // Taken after the push_back, which may move the units, and used for this row only.
            unit = &figures.units[unitOf[i]];
            unit->rows.push_back(i);
            if (!row.unitNumber.empty())
                unit->unitNumber = row.unitNumber;
            // The first working firmware that went in stays the unit's; later loads do not replace
            // it.
            if (row.action == kWorkingFirmwareLoad && FirmwareLoaded(row.verdict) && unit->firmwareSha256.empty() &&
                unit->firmwareFile.empty()) {
                unit->firmwareFile = FileNameOfPath(row.firmwareFile);
                unit->firmwareSha256 = row.firmwareSha256;
            }
        }

        // A failed check-all counts in its own action's failures but not as a failure with a
        // reason.
        if (failed && row.action != kCheckAll) {
            // Only a unit's first failure goes into the main count, the reasons and the hours. A
            // unit that fails three times adds one to `failures` and two to `laterFailures`, and
            // has 3 of its own. A failure without a unit goes into the main count.
            if (unit && unit->failed) {
                ++figures.laterFailures;
                Tally(laterReasons, ShownReason(row));
            } else {
                ++figures.failures;
                Tally(reasons, ShownReason(row));
                ++figures.failuresByHour[static_cast<std::size_t>(row.hour)];
            }
            if (unit) {
                // Asked before `failed` is raised, so that the index remains that of the first
                // failure.
                if (!unit->failed)
                    unit->firstFailure = i;
                unit->failed = true;
                ++unit->failures;
            }
        }
    }

    std::map<std::string, DayYield> days;
    for (TestedUnit& unit : figures.units) {
        // Must come before the counts below and before Groups, which read unit.result.
        Decide(unit, rows);
        if (!unit.unitNumber.empty()) {
            ++figures.unitsWithNumber;
            figures.runsWithNumber += unit.runs;
        }
        CountUnit(figures.total, unit.result);
        CountUnit(stations[unit.station], unit.result);
        // A unit belongs to the day of its first row, even when it was finished on a later one.
        DayYield& day = days[unit.date];
        day.date = unit.date;
        ++day.units;
        day.firstPass += unit.result == UnitResult::FirstPass ? 1 : 0;
    }
    for (auto& [date, day] : days)
        figures.days.push_back(day);
    for (auto& [name, counts] : stations)
        figures.stations.push_back({name, counts});
    // Rows of no known station (the older files) last.
    std::stable_partition(figures.stations.begin(), figures.stations.end(),
                          [](const StationCounts& station) { return !station.station.empty(); });

    for (auto& [action, tally] : actions) {
        ActionFigures row;
        row.action = action;
        row.caption = tally.caption;
        row.runs = tally.runs;
        row.failures = tally.failures;
        // Median sorts a copy, so `seconds` is still whole for the longest time below.
        row.medianSeconds = Median(tally.seconds);
        if (!tally.seconds.empty())
            row.longestSeconds = *std::max_element(tally.seconds.begin(), tally.seconds.end());
        figures.actions.push_back(std::move(row));
    }
    // Unknown actions share one place; the stable sort leaves them in the map's order, by name.
    std::stable_sort(figures.actions.begin(), figures.actions.end(), [](const ActionFigures& a, const ActionFigures& b) {
        return ActionOrder(a.action) < ActionOrder(b.action);
    });

    figures.operators = Groups(figures.units, [](const TestedUnit& u) { return std::pair{u.operatorName, std::string()}; });
    figures.versions = Groups(figures.units, [](const TestedUnit& u) { return std::pair{u.programVersion, std::string()}; });
    figures.firmwares = Groups(figures.units, [](const TestedUnit& u) { return std::pair{u.firmwareFile, u.firmwareSha256}; });
    figures.measurements = Measurements(rows);

    figures.reasons = Ranked(reasons);
    figures.laterReasons = Ranked(laterReasons);

    for (auto& [key, use] : firmware)
        figures.firmware.push_back(std::move(use));
    std::stable_sort(figures.firmware.begin(), figures.firmware.end(), [](const FirmwareUse& a, const FirmwareUse& b) {
        // Within one action the file with the most loads comes first. The count is made signed
        // before the minus, since negating an unsigned zero would leave it smallest instead of
        // largest.
        return std::make_tuple(ActionOrder(a.action), -static_cast<long long>(a.loads)) <
               std::make_tuple(ActionOrder(b.action), -static_cast<long long>(b.loads));
    });
    return figures;
}
