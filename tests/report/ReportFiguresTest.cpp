// The figures of the sample journal, worked out by hand (see ReportFixture.h).
#include "report/ReportFigures.h"
#include "tests/report/ReportFixture.h"

#include <gtest/gtest.h>

namespace {

struct Counts {
    std::size_t units, firstPass, retested, unfinished, rows;
};

void ExpectCounts(const UnitCounts& actual, const Counts& expected, const std::string& what)
{
    EXPECT_EQ(actual.units, expected.units) << what;
    EXPECT_EQ(actual.firstPass, expected.firstPass) << what;
    EXPECT_EQ(actual.retested, expected.retested) << what;
    EXPECT_EQ(actual.unfinished, expected.unfinished) << what;
    EXPECT_EQ(actual.rows, expected.rows) << what;
}

ReportFigures FixtureFigures(const ReportPeriod& period = {})
{
    const Journal journal = ReadJournalFolder(FixtureFolder());
    return ComputeFigures(RowsInPeriod(journal.rows, period));
}

TEST(ReportFigures, UnitsInTotalAndPerStation)
{
    const ReportFigures figures = FixtureFigures();
    ExpectCounts(figures.total, {7, 3, 2, 2, 42}, "total");
    ASSERT_TRUE(figures.total.FirstPassYield());
    EXPECT_DOUBLE_EQ(*figures.total.FirstPassYield(), 3.0 / 7);
    EXPECT_EQ(figures.rowsWithoutUnit, 4u);

    ASSERT_EQ(figures.stations.size(), 3u);
    EXPECT_EQ(figures.stations[0].station, "ST1");
    ExpectCounts(figures.stations[0].counts, {3, 1, 1, 1, 16}, "ST1");
    EXPECT_EQ(figures.stations[1].station, "ST2");
    ExpectCounts(figures.stations[1].counts, {4, 2, 1, 1, 22}, "ST2");
    EXPECT_EQ(figures.stations[2].station, "");  // the older file's rows, last
    ExpectCounts(figures.stations[2].counts, {0, 0, 0, 0, 4}, "older file");
    EXPECT_FALSE(figures.stations[2].counts.FirstPassYield());
}

TEST(ReportFigures, EachUnitsResult)
{
    const ReportFigures figures = FixtureFigures();
    std::vector<std::pair<std::string, UnitResult>> results;
    for (const TestedUnit& unit : figures.units)
        results.emplace_back(unit.id, unit.result);
    const std::vector<std::pair<std::string, UnitResult>> expected = {
        {"ST1-20261201-090000-1", UnitResult::FirstPass},
        {"ST1-20261201-100000-2", UnitResult::Retested},    // the general test failed once
        {"ST2-20261201-110000-1", UnitResult::Unfinished},  // the working firmware did not load
        {"ST1-20261202-090000-3", UnitResult::Unfinished},  // the power test failed, nothing after
        {"ST2-20261202-140000-2", UnitResult::Retested},    // network test failed once
        {"ST2-20261202-150000-3", UnitResult::FirstPass},
        {"ST2-20261203-080000-4", UnitResult::FirstPass},
    };
    EXPECT_EQ(results, expected);
    EXPECT_EQ(figures.units[2].unitNumber, "2001");
    EXPECT_EQ(figures.units[2].rows.size(), 6u);
}

TEST(ReportFigures, PerAction)
{
    const ReportFigures figures = FixtureFigures();
    struct Expected {
        const char* action;
        std::size_t runs, failures;
        double median, longest;
    };
    const Expected expected[] = {
        {"ActTPower", 7, 1, 2.0, 2.45},
        {"ActTGeneric", 10, 3, 10.0, 30.0},
        {"ActTKeyboard", 1, 1, 3.0, 3.0},
        {"ActTNet", 7, 1, 5.0, 6.0},
        {"ActTAll", 3, 2, 16.0, 17.0},
        {"ActProbe20", 8, 0, 20.0, 21.0},
        {"ActPN420", 6, 1, 15.0, 15.0},
    };
    ASSERT_EQ(figures.actions.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ActionFigures& a = figures.actions[i];
        EXPECT_EQ(a.action, expected[i].action);
        EXPECT_EQ(a.runs, expected[i].runs) << a.action;
        EXPECT_EQ(a.failures, expected[i].failures) << a.action;
        ASSERT_TRUE(a.medianSeconds && a.longestSeconds) << a.action;
        EXPECT_DOUBLE_EQ(*a.medianSeconds, expected[i].median) << a.action;
        EXPECT_DOUBLE_EQ(*a.longestSeconds, expected[i].longest) << a.action;
    }
    EXPECT_EQ(figures.actions[1].caption, "Общий тест");
}

TEST(ReportFigures, ReasonsMostFrequentFirstWithoutCheckAllsOwnRecords)
{
    const ReportFigures figures = FixtureFigures();
    EXPECT_EQ(figures.failures, 7u);
    std::vector<std::pair<std::string, std::size_t>> reasons;
    for (const ReasonCount& reason : figures.reasons)
        reasons.emplace_back(reason.reason, reason.count);
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"Нет ответа УОО", 2},  // the Причина column, and an older row's error text
        {"<script>alert('x&y')</script>", 1},
        {"Напряжение \"12 В\" вне допуска", 1},  // no Причина: the error text
        {"Нет связи; повтор\r\nне помог", 1},
        {"Программатор не отвечает", 1},
        {"причина не записана", 1},
    };
    EXPECT_EQ(reasons, expected);
}

TEST(ReportFigures, FailuresByHourYieldByDayAndFirmware)
{
    const ReportFigures figures = FixtureFigures();
    std::array<std::size_t, 24> hours{};
    hours[8] = 2;
    hours[9] = 1;
    hours[10] = 1;
    hours[11] = 2;
    hours[14] = 1;
    EXPECT_EQ(figures.failuresByHour, hours);

    ASSERT_EQ(figures.days.size(), 3u);
    EXPECT_EQ(figures.days[0].date, "2026-12-01");
    EXPECT_EQ(figures.days[0].units, 3u);
    EXPECT_EQ(figures.days[0].firstPass, 1u);
    EXPECT_EQ(figures.days[1].date, "2026-12-02");
    EXPECT_EQ(figures.days[1].units, 3u);
    EXPECT_EQ(figures.days[1].firstPass, 1u);
    EXPECT_EQ(figures.days[2].units, 1u);
    EXPECT_EQ(figures.days[2].firstPass, 1u);

    ASSERT_EQ(figures.firmware.size(), 3u);
    const auto expectUse = [&](std::size_t i, const char* action, const char* file, char hash, std::size_t loads,
                               std::size_t done) {
        const FirmwareUse& use = figures.firmware[i];
        EXPECT_EQ(use.action, action);
        EXPECT_EQ(use.file, file);
        EXPECT_EQ(use.sha256, std::string(64, hash));
        EXPECT_EQ(use.loads, loads) << file;
        EXPECT_EQ(use.done, done) << file;
    };
    expectUse(0, "ActProbe20", "Probe20.hex", 'a', 8, 8);  // one done without its EEPROM copy
    expectUse(1, "ActPN420", "PN420.hex", 'b', 5, 4);
    expectUse(2, "ActPN420", "PN420-v2.hex", 'c', 1, 1);
}

TEST(ReportFigures, ThePeriodTakesTheRowsOfItsDatesBothEndsIncluded)
{
    const ReportFigures day = FixtureFigures({"2026-12-02", "2026-12-02"});
    ExpectCounts(day.total, {3, 1, 1, 1, 14}, "2 December");
    EXPECT_EQ(day.failures, 2u);
    EXPECT_EQ(day.days.size(), 1u);

    const ReportFigures november = FixtureFigures({"", "2026-11-30"});
    ExpectCounts(november.total, {0, 0, 0, 0, 4}, "up to November");
    EXPECT_EQ(november.failures, 2u);

    const ReportFigures december = FixtureFigures({"2026-12-01", ""});
    ExpectCounts(december.total, {7, 3, 2, 2, 38}, "from December");
}

// A test whose last attempt failed leaves the unit unfinished even after the working
// firmware; one that passed and later failed is a failure too.
TEST(ReportFigures, TheLastAttemptOfEveryTestDecides)
{
    const auto row = [](const char* time, const char* action, const char* verdict) {
        JournalRow r;
        r.date = "2026-12-10";
        r.time = time;
        r.action = action;
        r.verdict = verdict;
        r.unitRun = "U";
        return r;
    };
    struct Case {
        std::vector<JournalRow> rows;
        UnitResult result;
    };
    const Case cases[] = {
        {{row("10:00:00", "ActTGeneric", "Верно"), row("10:01:00", "ActPN420", "выполнено")}, UnitResult::FirstPass},
        {{row("10:00:00", "ActTGeneric", "Верно"), row("10:01:00", "ActTGeneric", "Ошибка"),
          row("10:02:00", "ActPN420", "выполнено")},
         UnitResult::Unfinished},
        {{row("10:00:00", "ActTGeneric", "Верно"), row("10:01:00", "ActTGeneric", "Ошибка"),
          row("10:02:00", "ActTGeneric", "Верно"), row("10:03:00", "ActPN420", "выполнено")},
         UnitResult::Retested},
        {{row("10:00:00", "ActTGeneric", "Верно")}, UnitResult::Unfinished},
        {{row("10:00:00", "ActTGeneric", "Верно"), row("10:01:00", "ActPN420", "не выполнено"),
          row("10:02:00", "ActPN420", "выполнено, копия EEPROM не сохранена")},
         UnitResult::FirstPass},
        // Check-all's own failure and a failed adjustment are no test's failure.
        {{row("10:00:00", "ActTAll", "Ошибка"), row("10:01:00", "ActRXPNet", "не выполнено"),
          row("10:02:00", "ActPN420", "выполнено")},
         UnitResult::FirstPass},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ReportFigures figures = ComputeFigures(cases[i].rows);
        ASSERT_EQ(figures.units.size(), 1u);
        EXPECT_EQ(figures.units[0].result, cases[i].result) << "case " << i;
    }
}

}  // namespace
