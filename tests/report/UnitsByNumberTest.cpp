// The line's view of a small journal of known history, worked out by hand: units by their
// number across stations and days, their history, the measured values against the
// procedures' own limits, the breakdowns and the export of the units.
#include "procedures/TestLimits.h"
#include "report/HtmlReport.h"
#include "report/ReportFigures.h"
#include "report/SvgCharts.h"
#include "report/UnitExport.h"
#include "tests/report/ReportFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// Checks the figures, the pages, the charts and the export against a history small enough to count
// by hand. Load, TestRecord and Link each build one journal record, and TestRecord and Link start
// from the builder before them, so a field set in Load reaches all three. History strings the
// records together in time order, JournalOf turns them into rows, and ComputeFigures groups the
// rows into the units that the tests compare with counts written out in tables. Tests that need
// another case change a copy of the history or add to it, so the shared one stays as it is.
Record Load(std::string date, std::string time, std::string action, std::string run, std::string station,
            std::string number, bool done = true)
{
    Record r;
    r.date = std::move(date);
    r.time = std::move(time);
    r.action = std::move(action);
    // From here on the fields are read back from r, not from the parameters, which have been moved
    // from.
    r.caption = r.action == "ActPN420" ? "Загрузка PN420" : "Загрузка Probe20";
    r.verdict = done ? "выполнено" : "не выполнено";
    r.unitRun = std::move(run);
    r.station = std::move(station);
    r.unitNumber = std::move(number);
    r.firmwareFile = r.action == "ActPN420" ? "/tmp/a/PN420.hex" : "/tmp/a/Probe20.hex";
    r.sha256 = std::string(64, r.action == "ActPN420" ? 'a' : 'b');
    // The copy is named after the run, so run B-1 has eeprom/B-1.eep and the history test can tell
    // whose copy a page shows.
    r.eepromBackup = r.action == "ActProbe20" ? "eeprom/" + r.unitRun + ".eep" : "";
    // The operator follows from the station, so a unit seen on both stations, as SN-1 is, also has
    // two operators. The breakdown test relies on this.
    r.operatorName = r.station == "A" ? "ivanov" : "petrov";
    r.programVersion = "1.4";
    return r;
}

Record TestRecord(std::string date, std::string time, std::string action, bool passed, std::string run, std::string station,
            std::string number, std::string reason = "")
{
    Record r = Load(std::move(date), std::move(time), "ActProbe20", std::move(run), std::move(station),
                    std::move(number));
    // Load was called with ActProbe20 just to fill the shared fields; the action, caption and
    // verdict are then replaced by those of a test, whose verdicts are other words than a load's.
    r.action = std::move(action);
    r.caption = r.action == "ActTNet" ? "Связь по сети питания" : r.action == "ActLineMsg" ? "Передача сообщений"
                                                                                           : "Источник питания";
    r.verdict = passed ? "Верно" : "Ошибка";
    r.reason = std::move(reason);
    // These three belong to loads. Left in place, every test row would name the Probe20 image and
    // an EEPROM copy of its own.
    r.firmwareFile.clear();
    r.sha256.clear();
    r.eepromBackup.clear();
    return r;
}

// The verdict is worked out from the procedure's own constants, so the history follows a change of
// limit. A test passes if it sent the full number of packets and lost no more than the limit; a
// run cut short at another number sent fails here even with one packet lost.
Record Link(std::string date, std::string time, int lost, std::string run, std::string station, std::string number,
            int sent = kLinkTestPackets)
{
    const bool passed = sent == kLinkTestPackets && lost <= kLinkTestMostLost;
    Record r = TestRecord(std::move(date), std::move(time), "ActTNet", passed, std::move(run), std::move(station),
                    std::move(number), passed ? "" : "Зафиксировано " + std::to_string(lost) + " ошибок");
    r.packetsSent = std::to_string(sent);
    r.packetsLost = std::to_string(lost);
    return r;
}

// The history, in time order:
//   SN-1  station A on the 14th: the link test fails (14 lost), no working load;
//         station B on the 15th: passes (3 lost), working load done     -> retested, A, 14th
//   SN-2  station A on the 14th, twice the same day, both passing          -> first pass, 2 runs
//   A4    no number: the power test fails and passes at its retry           -> retested
//   A5    no number: passes                                                 -> first pass
//   SN-3  begins on the 14th at 23:59:50, ends after midnight               -> first pass, 14th
//   SN-4  station B on the 15th: the power test fails, nothing after        -> unfinished, 15th
std::vector<Record> History()
{
    // These are 26 rows in 8 runs: 3, 4, 3, 4, 3 and 3 on station A, 4 and 2 on station B. The
    // tests below count rows, runs and failures by hand from this list, so a row added or moved
    // here changes their numbers too.
    return {
        Load("2026-12-14", "08:00:00", "ActProbe20", "A-1", "A", "SN-1"),
        TestRecord("2026-12-14", "08:01:00", "ActTPower", true, "A-1", "A", "SN-1"),
        Link("2026-12-14", "08:02:00", 14, "A-1", "A", "SN-1"),
        Load("2026-12-14", "09:00:00", "ActProbe20", "A-2", "A", "SN-2"),
        TestRecord("2026-12-14", "09:01:00", "ActTPower", true, "A-2", "A", "SN-2"),
        Link("2026-12-14", "09:02:00", 0, "A-2", "A", "SN-2"),
        Load("2026-12-14", "09:03:00", "ActPN420", "A-2", "A", "SN-2"),
        Load("2026-12-14", "10:00:00", "ActProbe20", "A-3", "A", "SN-2"),
        TestRecord("2026-12-14", "10:01:00", "ActTPower", true, "A-3", "A", "SN-2"),
        Load("2026-12-14", "10:03:00", "ActPN420", "A-3", "A", "SN-2"),
        Load("2026-12-14", "11:00:00", "ActProbe20", "A-4", "A", ""),
        TestRecord("2026-12-14", "11:01:00", "ActTPower", false, "A-4", "A", "", "Нет ответа от УОО"),
        TestRecord("2026-12-14", "11:02:00", "ActTPower", true, "A-4", "A", ""),
        Load("2026-12-14", "11:03:00", "ActPN420", "A-4", "A", ""),
        Load("2026-12-14", "12:00:00", "ActProbe20", "A-5", "A", ""),
        TestRecord("2026-12-14", "12:01:00", "ActTPower", true, "A-5", "A", ""),
        Load("2026-12-14", "12:03:00", "ActPN420", "A-5", "A", ""),
        Load("2026-12-14", "23:59:50", "ActProbe20", "A-6", "A", "SN-3"),
        TestRecord("2026-12-15", "00:00:10", "ActTPower", true, "A-6", "A", "SN-3"),
        Load("2026-12-15", "00:01:00", "ActPN420", "A-6", "A", "SN-3"),
        Load("2026-12-15", "08:00:00", "ActProbe20", "B-1", "B", "SN-1"),
        TestRecord("2026-12-15", "08:01:00", "ActTPower", true, "B-1", "B", "SN-1"),
        Link("2026-12-15", "08:02:00", 3, "B-1", "B", "SN-1"),
        Load("2026-12-15", "08:03:00", "ActPN420", "B-1", "B", "SN-1"),
        Load("2026-12-15", "09:00:00", "ActProbe20", "B-2", "B", "SN-4"),
        TestRecord("2026-12-15", "09:01:00", "ActTPower", false, "B-2", "B", "SN-4", "Напряжение питания вне допуска"),
    };
}

std::vector<JournalRow> HistoryRows()
{
    return JournalOf(History()).rows;
}

// The first unit with the number, or null if there is none. The pointer leads into the figures,
// which have to outlive it. An empty number would match the first of several unnumbered units, so
// those are looked up by their id instead.
const TestedUnit* UnitNumbered(const ReportFigures& figures, const std::string& number)
{
    for (const TestedUnit& unit : figures.units)
        if (unit.unitNumber == number)
            return &unit;
    return nullptr;
}

// The order matters, as the tables fill it by position: {6, 3, 2, 1} is six units, three passed at
// first, two retested, one unfinished. The last three add up to the first.
struct Counts {
    std::size_t units, firstPass, retested, unfinished;
};

// All four counts are compared even if one differs, and `what` names the case, since a failure is
// reported at a line of this helper and not at its caller.
void ExpectCounts(const UnitCounts& actual, const Counts& expected, const std::string& what)
{
    EXPECT_EQ(actual.units, expected.units) << what;
    EXPECT_EQ(actual.firstPass, expected.firstPass) << what;
    EXPECT_EQ(actual.retested, expected.retested) << what;
    EXPECT_EQ(actual.unfinished, expected.unfinished) << what;
}

TEST(UnitsByNumber, RunsOfOneNumberAreOneUnitOnTheStationAndDayOfItsFirstRecord)
{
    const ReportFigures figures = ComputeFigures(HistoryRows());
    // Six units: the four numbers and the runs A-4 and A-5. First pass are SN-2, SN-3 and A-5,
    // retested are SN-1 and A-4, unfinished is SN-4.
    ExpectCounts(figures.total, {6, 3, 2, 1}, "total");
    EXPECT_EQ(figures.unitsWithNumber, 4u);
    // Of the eight runs, A-4 and A-5 have no number. The six others are two each for SN-1 and SN-2
    // and one each for SN-3 and SN-4.
    EXPECT_EQ(figures.runsWithNumber, 6u);

    const struct {
        const char* number;
        UnitResult result;
        const char* station;
        const char* date;
        // Rows are counted over all the runs of a number: SN-1 has 3 on station A and 4 on station
        // B, SN-2 has 4 and 3 on the same day.
        std::size_t runs, rows, failures;
    } cases[] = {
        {"SN-1", UnitResult::Retested, "A", "2026-12-14", 2, 7, 1},
        {"SN-2", UnitResult::FirstPass, "A", "2026-12-14", 2, 7, 0},
        {"SN-3", UnitResult::FirstPass, "A", "2026-12-14", 1, 3, 0},
        {"SN-4", UnitResult::Unfinished, "B", "2026-12-15", 1, 2, 1},
    };
    for (const auto& c : cases) {
        const TestedUnit* unit = UnitNumbered(figures, c.number);
        // The pointer is used right below, so a missing unit has to end the test here.
        ASSERT_NE(unit, nullptr) << c.number;
        EXPECT_EQ(unit->result, c.result) << c.number;
        EXPECT_EQ(unit->station, c.station) << c.number;
        EXPECT_EQ(unit->date, c.date) << c.number;
        EXPECT_EQ(unit->runs, c.runs) << c.number;
        EXPECT_EQ(unit->rows.size(), c.rows) << c.number;
        EXPECT_EQ(unit->failures, c.failures) << c.number;
    }
    // The two runs without a number are a unit each.
    std::vector<std::pair<std::string, UnitResult>> unnumbered;
    // A unit without a number goes by the id of its run. The comparison is of whole vectors, so it
    // also holds the units to the order of the journal.
    for (const TestedUnit& unit : figures.units)
        if (unit.unitNumber.empty())
            unnumbered.emplace_back(unit.id, unit.result);
    EXPECT_EQ(unnumbered, (std::vector<std::pair<std::string, UnitResult>>{{"A-4", UnitResult::Retested},
                                                                          {"A-5", UnitResult::FirstPass}}));

    // SN-1 and SN-3 have rows on the 15th as well but count on the 14th alone, which leaves SN-4
    // as the one unit of the second day. By station it is the same: SN-1's retest adds nothing to
    // B.
    ASSERT_EQ(figures.days.size(), 2u);
    EXPECT_EQ(figures.days[0].date, "2026-12-14");
    EXPECT_EQ(figures.days[0].units, 5u);
    EXPECT_EQ(figures.days[0].firstPass, 3u);
    EXPECT_EQ(figures.days[1].units, 1u);
    EXPECT_EQ(figures.days[1].firstPass, 0u);
    ASSERT_EQ(figures.stations.size(), 2u);
    ExpectCounts(figures.stations[0].counts, {5, 3, 2, 0}, "A");
    ExpectCounts(figures.stations[1].counts, {1, 0, 0, 1}, "B");
}

TEST(UnitsByNumber, ThePeriodTakesAUnitWholeByItsFirstRecord)
{
    // An empty bound leaves that side of the period open. The two periods split the history
    // between them, so their rows add up to the whole: 24 + 2 = 26.
    const struct {
        ReportPeriod period;
        Counts counts;
        std::size_t rows;
    } cases[] = {
        // SN-1 with its rows of the 15th on station B; SN-3 with its rows after midnight.
        {{"", "2026-12-14"}, {5, 3, 2, 0}, 24},
        // SN-1 began the day before: its retest on B is not a unit of the 15th.
        {{"2026-12-15", ""}, {1, 0, 0, 1}, 2},
    };
    for (const auto& c : cases) {
        const std::string what = c.period.from + ".." + c.period.to;
        // The period is applied to the whole journal, not to rows already cut by date: without
        // SN-1's rows of the 14th its retest would look like a new unit of the 15th.
        const std::vector<JournalRow> rows = RowsInPeriod(HistoryRows(), c.period);
        EXPECT_EQ(rows.size(), c.rows) << what;
        ExpectCounts(ComputeFigures(rows).total, c.counts, what);
    }
}

TEST(UnitsByNumber, AUnitsHistoryIsEveryRecordOfItsNumberAcrossStationsAndDays)
{
    const std::vector<JournalRow> rows = RowsOfUnitNumber(HistoryRows(), "SN-1");
    std::vector<std::string> seen;
    for (const JournalRow& row : rows)
        seen.push_back(row.station + " " + row.date + " " + row.time + " " + row.action);
    // Seven rows in time order, the three of station A first; the rows of other units that lay
    // between the two runs are gone.
    EXPECT_EQ(seen, (std::vector<std::string>{"A 2026-12-14 08:00:00 ActProbe20", "A 2026-12-14 08:01:00 ActTPower",
                                              "A 2026-12-14 08:02:00 ActTNet", "B 2026-12-15 08:00:00 ActProbe20",
                                              "B 2026-12-15 08:01:00 ActTPower", "B 2026-12-15 08:02:00 ActTNet",
                                              "B 2026-12-15 08:03:00 ActPN420"}));
    const ReportFigures figures = ComputeFigures(rows);
    ASSERT_EQ(figures.units.size(), 1u);
    const std::string page = UnitHistoryPage({}, rows, figures, {"J", {}, "15.12.2026 16:40"}, "SN-1");
    // Each run introduced by its station, each load with its firmware and EEPROM copy.
    EXPECT_NE(page.find("Прогон A-1 — станция A, оператор ivanov"), std::string::npos);
    EXPECT_NE(page.find("Прогон B-1 — станция B, оператор petrov"), std::string::npos);
    // The record holds eeprom/B-1.eep; the page is expected to give the name of the copy.
    EXPECT_NE(page.find("копия EEPROM: B-1.eep"), std::string::npos);
    EXPECT_NE(page.find("PN420.hex"), std::string::npos);
    EXPECT_NE(page.find("SHA-256 " + std::string(64, 'a')), std::string::npos) << "the whole digest, to compare";
    EXPECT_LT(page.find("Прогон A-1"), page.find("Прогон B-1"));
    // A number the journal does not have gives no rows, not an error.
    EXPECT_TRUE(RowsOfUnitNumber(HistoryRows(), "SN-9").empty());
}

TEST(UnitsByNumber, BreakdownsByOperatorVersionAndWorkingFirmware)
{
    std::vector<Record> records = History();
    // SN-4's run had another version; its firmware never went in.
    for (Record& r : records)
        if (r.unitNumber == "SN-4")
            r.programVersion = "1.5";
    const ReportFigures figures = ComputeFigures(JournalOf(records).rows);
    // The groups are taken by reference, because the iterator returned is compared with the end of
    // the same vector and read after the call; a copy would be gone by then.
    const auto find = [](const std::vector<GroupCounts>& groups, const std::string& name) {
        return std::find_if(groups.begin(), groups.end(), [&](const GroupCounts& g) { return g.name == name; });
    };
    const struct {
        // A pointer to the vector inside the figures, so that one table covers three breakdowns
        // and the search and its end() work on the same vector.
        const std::vector<GroupCounts>* groups;
        const char* name;
        // Failures are of records, not units. The 2 are SN-1's link test and A-4's power test, the
        // 1 is SN-4's power test. SN-1 counts under PN420.hex although that image went in only at
        // its second run, on station B.
        std::size_t units, firstPass, failures;
    } cases[] = {
        {&figures.operators, "ivanov", 5, 3, 2},  // SN-1 counts for its first operator, with its failure
        {&figures.operators, "petrov", 1, 0, 1},
        {&figures.versions, "1.4", 5, 3, 2},
        {&figures.versions, "1.5", 1, 0, 1},
        {&figures.firmwares, "PN420.hex", 5, 3, 2},
        {&figures.firmwares, "", 1, 0, 1},  // no working firmware: listed last
    };
    for (const auto& c : cases) {
        const auto group = find(*c.groups, c.name);
        ASSERT_NE(group, c.groups->end()) << c.name;
        EXPECT_EQ(group->counts.units, c.units) << c.name;
        EXPECT_EQ(group->counts.firstPass, c.firstPass) << c.name;
        EXPECT_EQ(group->failures, c.failures) << c.name;
    }
    EXPECT_EQ(figures.firmwares.front().sha256, std::string(64, 'a'));
    EXPECT_EQ(figures.firmwares.back().name, "");
}

// An action can have two measurements, its count and its duration, and they share the action's
// name. The unit tells them apart: seconds mark the duration.
const Measurement* MeasurementOf(const ReportFigures& figures, const std::string& action, bool duration)
{
    for (const Measurement& m : figures.measurements)
        if (m.action == action && (m.unit == "с") == duration)
            return &m;
    return nullptr;
}

TEST(UnitsByNumber, MeasuredValuesAreJudgedByTheProceduresOwnLimits)
{
    std::vector<Record> records = History();
    // A link test the operator stopped: its count is of another whole, left aside.
    records.push_back(Link("2026-12-15", "10:00:00", 1, "B-3", "B", "SN-5", 20));
    Record msg = TestRecord("2026-12-15", "10:05:00", "ActLineMsg", true, "B-3", "B", "SN-5");
    msg.faultyMessages = "0";
    records.push_back(msg);
    // push_back took a copy, so changing msg from here on makes a second record and leaves the
    // first with 0 faulty messages and its pass.
    msg.time = "10:06:00";
    msg.verdict = "Ошибка";
    msg.faultyMessages = "2";
    records.push_back(msg);
    // Set on the stored record alone: 61500 ms has to come out as 61.5 s, while the first record
    // keeps the duration the fixture gives it.
    records.back().milliseconds = "61500";
    const ReportFigures figures = ComputeFigures(JournalOf(records).rows);

    const Measurement* lost = MeasurementOf(figures, "ActTNet", false);
    ASSERT_NE(lost, nullptr);
    // The limit is optional and is dereferenced on the next line, hence ASSERT.
    ASSERT_TRUE(lost->limit);
    EXPECT_EQ(*lost->limit, kLinkTestMostLost);
    // Sorted by size: the journal has them as 14, 0, 3. The stopped test's single lost packet is
    // not among them but is counted in leftAside.
    EXPECT_EQ(lost->values, (std::vector<double>{0, 3, 14}));
    EXPECT_EQ(lost->leftAside, 1u);
    EXPECT_EQ(lost->WithinLimit(), 2u);
    EXPECT_EQ(lost->Median(), 3);
    // With three values the 95th percentile is the largest of them, a value really measured and
    // not one interpolated between 3 and 14.
    EXPECT_EQ(lost->Percentile95(), 14);
    // The 14th has 14 and 0, an even number of values, so its median is their mean, 7. The 15th
    // has 3 alone; had the stopped test's 1 been taken in, it would be 2.
    EXPECT_EQ(lost->dailyMedian,
              (std::vector<std::pair<std::string, double>>{{"2026-12-14", 7}, {"2026-12-15", 3}}));

    const Measurement* faulty = MeasurementOf(figures, "ActLineMsg", false);
    ASSERT_NE(faulty, nullptr);
    ASSERT_TRUE(faulty->limit);
    EXPECT_EQ(*faulty->limit, kLineMsgMostFaulty);
    EXPECT_EQ(faulty->values, (std::vector<double>{0, 2}));
    EXPECT_EQ(faulty->WithinLimit(), 1u);

    const Measurement* duration = MeasurementOf(figures, "ActLineMsg", true);
    ASSERT_NE(duration, nullptr);
    // A duration is shown without a limit, so it has no value to be judged against.
    EXPECT_FALSE(duration->limit);
    EXPECT_EQ(duration->values, (std::vector<double>{1, 61.5}));
}

// The x of an SVG attribute of the element that starts at `at`.
double Attribute(const std::string& svg, std::size_t at, const std::string& name)
{
    // The space before the name keeps a search for x from stopping at a longer name that ends in
    // x. The search does not end with the element, so the element at `at` must have the attribute.
    const std::size_t start = svg.find(" " + name + "=\"", at);
    // Skips the space, the name, the equals sign and the quote: 1 + 3 = 4 characters for x. strtod
    // then reads up to the closing quote.
    return std::strtod(svg.c_str() + start + name.size() + 3, nullptr);
}

// The limit line stands between the last bar within the limit and the first over it,
// wherever the procedure puts its limit.
TEST(UnitsByNumber, TheHistogramDrawsTheLimitBetweenPassingAndFailingCounts)
{
    // One record at the limit, one just over it and one at zero. The first two give neighbouring
    // bars, the narrowest gap the line has to fall into.
    const ReportFigures figures = ComputeFigures(JournalOf({
                                                                Link("2026-12-14", "08:02:00", kLinkTestMostLost, "A-1", "A", ""),
                                                                Link("2026-12-14", "08:03:00", kLinkTestMostLost + 1, "A-2", "A", ""),
                                                                Link("2026-12-14", "08:04:00", 0, "A-3", "A", ""),
                                                            })
                                                     .rows);
    const Measurement* lost = MeasurementOf(figures, "ActTNet", false);
    ASSERT_NE(lost, nullptr);
    const std::string svg = HistogramChart(*lost);
    // A bar's title is its value and how many records had it. Each value occurs once here, so both
    // titles end in 1.
    const std::size_t within = svg.find("<title>" + std::to_string(kLinkTestMostLost) + ": 1</title>");
    const std::size_t over = svg.find("<title>" + std::to_string(kLinkTestMostLost + 1) + ": 1</title>");
    const std::size_t line = svg.find("stroke-dasharray");
    ASSERT_NE(within, std::string::npos) << svg;
    ASSERT_NE(over, std::string::npos) << svg;
    ASSERT_NE(line, std::string::npos) << svg;
    // The title lies inside its bar, so the nearest <rect before it is that bar; the limit line is
    // found in the same way, back from its dash attribute. The assertions above come first because
    // a search back from npos would start at the end of the chart.
    const std::size_t withinRect = svg.rfind("<rect", within), overRect = svg.rfind("<rect", over);
    const std::size_t lineStart = svg.rfind("<line", line);
    const double lineX = Attribute(svg, lineStart, "x1");
    // The right edge of the last passing bar may touch the line but not pass it, and the same goes
    // for the left edge of the first failing one.
    EXPECT_LE(Attribute(svg, withinRect, "x") + Attribute(svg, withinRect, "width"), lineX);
    EXPECT_GE(Attribute(svg, overRect, "x"), lineX);
    EXPECT_NE(svg.find(">предел " + std::to_string(kLinkTestMostLost) + "<"), std::string::npos);
    // The chart of daily medians draws the same limit level across.
    EXPECT_NE(MedianChart(*lost, false).find(">предел " + std::to_string(kLinkTestMostLost) + "<"), std::string::npos);
}

// The export read back by Python's csv module, in the dialect docs/records.md gives.
TEST(UnitsByNumber, TheExportReadsBackWithPythonsCsv)
{
    std::vector<Record> records = History();
    // A number a spreadsheet would take for a formula, and a reason with the separator.
    for (Record& r : records)
        if (r.unitNumber == "SN-4") {
            // Both of the unit's rows get the new number, or they would fall apart into two units.
            // The reason is replaced only where there is one, on the failed test and not on the
            // load.
            r.unitNumber = "=0012";
            if (!r.reason.empty())
                r.reason = "Напряжение; \"12,6 В\"";
        }
    const std::vector<JournalRow> rows = JournalOf(records).rows;
    const std::string csv = UnitExportCsv(rows, ComputeFigures(rows));
    // The byte order mark is checked on the raw text, since the script's utf-8-sig drops it on
    // reading. This check also runs on Windows, where the rest is skipped.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
#ifdef _WIN32
    GTEST_SKIP() << "the Python check runs where the station's scripts do";
#endif
    // The random suffix keeps two runs at the same time out of each other's files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("testpn420-export-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "units.csv", script = folder / "read.py", out = folder / "out.txt";
    // Binary, so that the line ends reach Python as they were exported. The stream is a temporary
    // and closes with the statement, so the file is complete before the script is started; the
    // same holds for the script itself.
    std::ofstream(file, std::ios::binary) << csv;
    // The script writes each record as one line with its fields joined by a bar, which keeps empty
    // fields visible. It takes a leading tab off a field, so =0012 is compared without the tab
    // that may stand before it in the file.
    std::ofstream(script) << "import csv, sys\n"
                             "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                             "    rows = list(csv.reader(f, delimiter=';'))\n"
                             "with open(sys.argv[2], 'w', encoding='utf-8', newline='') as out:\n"
                             "    for row in rows:\n"
                             "        out.write('|'.join(field.removeprefix('\\t') for field in row) + '\\n')\n";
    const std::string command = "python3 " + script.string() + " " + file.string() + " " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::filesystem::remove_all(folder);
    // The heading and six units, each under the id of its first run. The first failure is kept
    // after a later pass, as in A-1 and A-4, and a unit without failures ends in three empty
    // fields.
    const std::vector<std::string> expected = {
        "УОО|Номер УОО|Станция|Оператор|Первая запись|Последняя запись|Прогонов|Записей|Итог|Действие первого "
        "отказа|Тест первого отказа|Причина первого отказа",
        "A-1|SN-1|A|ivanov|2026-12-14 08:00:00|2026-12-15 08:03:00|2|7|после повторной проверки|ActTNet|Связь по "
        "сети питания|Зафиксировано 14 ошибок",
        "A-2|SN-2|A|ivanov|2026-12-14 09:00:00|2026-12-14 10:03:00|2|7|с первого раза|||",
        "A-4||A|ivanov|2026-12-14 11:00:00|2026-12-14 11:03:00|1|4|после повторной проверки|ActTPower|Источник "
        "питания|Нет ответа от УОО",
        "A-5||A|ivanov|2026-12-14 12:00:00|2026-12-14 12:03:00|1|3|с первого раза|||",
        "A-6|SN-3|A|ivanov|2026-12-14 23:59:50|2026-12-15 00:01:00|1|3|с первого раза|||",
        "B-2|=0012|B|petrov|2026-12-15 09:00:00|2026-12-15 09:01:00|1|2|не закончен|ActTPower|Источник "
        "питания|Напряжение; \"12,6 В\"",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace

namespace {

// A station updated in the middle of a month appends rows of today's columns to the
// month file an older version began with fewer: those rows are read, by today's order.
TEST(UnitsByNumber, TheMonthTheStationIsUpdatedInStaysWhole)
{
    namespace col = journal_columns;
    // Builds the heading from the first `columns` names of today's list, so a smaller number gives
    // the heading of an older version.
    const auto header = [](std::size_t columns) {
        std::string text = "\xEF\xBB\xBF";
        for (std::size_t c = 0; c < columns; ++c)
            text += (c ? ";" : "") + std::string(col::kAll[c]);
        return text + "\r\n";
    };
    // The first five fields are fixed text; from the sixth on each is filled by its column's name,
    // so the count and the run stay in their columns wherever the list puts them. The width is
    // chosen apart from the heading's, which is what the cases need.
    const auto row = [](std::size_t columns, const std::string& time, const std::string& faulty) {
        std::string text = "2026-12-14;" + time + ";ActLineMsg;Передача сообщений;Верно";
        for (std::size_t c = 5; c < columns; ++c) {
            // A row may be asked for one column more than the list has. That field has no name,
            // matches neither column and stays empty.
            const std::string_view name = c < col::kAll.size() ? col::kAll[c] : std::string_view();
            text += ";" + std::string(name == col::kFaultyMessages ? faulty : name == col::kUnitRun ? "R-1" : "");
        }
        return text + "\r\n";
    };
    // The older version lacks just the last column of today.
    const std::size_t older = col::kAll.size() - 1;
    const struct {
        std::string text;
        std::size_t rows, skipped;
        // One entry for each row read, empty where the field was. In the first case the 3 of the
        // wider row has to arrive under its own column, between two older rows without a value.
        std::vector<std::optional<int>> faulty;
    } cases[] = {
        // Rows of the older width, then of today's: all read.
        {header(older) + row(older, "08:00:00", "") + row(col::kAll.size(), "08:01:00", "3") +
             row(older, "08:02:00", ""),
         3, 0, {std::nullopt, 3, std::nullopt}},
        // A row longer than today's columns is none of the station's.
        {header(older) + row(col::kAll.size() + 1, "08:00:00", "3"), 0, 1, {}},
        // Today's file: a row of fewer fields than its header does not hold up.
        {header(col::kAll.size()) + row(older, "08:00:00", ""), 0, 1, {}},
    };
    for (const auto& c : cases) {
        Journal journal;
        ReadJournalText(c.text, "2026-12-ST.csv", journal);
        EXPECT_EQ(journal.rows.size(), c.rows) << c.text;
        EXPECT_EQ(journal.SkippedRows(), c.skipped) << c.text;
        std::vector<std::optional<int>> faulty;
        for (const JournalRow& r : journal.rows)
            faulty.push_back(r.faultyMessages);
        EXPECT_EQ(faulty, c.faulty) << c.text;
    }
}

}  // namespace
