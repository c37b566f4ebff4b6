// The figures of the sample journal, worked out by hand (see ReportFixture.h).
#include "report/ReportFigures.h"
#include "tests/report/ReportFixture.h"

#include <gtest/gtest.h>

#include <optional>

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
    // ST2's unit 2 lost its EEPROM copy: not a first pass, nor finished.
    ExpectCounts(figures.total, {7, 3, 1, 3, 42}, "total");
    ASSERT_TRUE(figures.total.FirstPassYield());
    EXPECT_DOUBLE_EQ(*figures.total.FirstPassYield(), 3.0 / 7);
    EXPECT_EQ(figures.rowsWithoutUnit, 4u);

    ASSERT_EQ(figures.stations.size(), 3u);
    EXPECT_EQ(figures.stations[0].station, "ST1");
    ExpectCounts(figures.stations[0].counts, {3, 1, 1, 1, 16}, "ST1");
    EXPECT_EQ(figures.stations[1].station, "ST2");
    ExpectCounts(figures.stations[1].counts, {4, 2, 0, 2, 22}, "ST2");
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
        {"ST2-20261202-140000-2", UnitResult::Unfinished},  // its EEPROM copy was not kept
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
        {"ActProbe20", 8, 1, 20.0, 21.0},  // one done without its EEPROM copy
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

std::vector<std::pair<std::string, std::size_t>> Reasons(const std::vector<ReasonCount>& counts)
{
    std::vector<std::pair<std::string, std::size_t>> reasons;
    for (const ReasonCount& reason : counts)
        reasons.emplace_back(reason.reason, reason.count);
    return reasons;
}

TEST(ReportFigures, ReasonsCountEachUnitsFirstFailureWithoutCheckAllsOwnRecords)
{
    const ReportFigures figures = FixtureFigures();
    EXPECT_EQ(figures.failures, 6u);
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"Нет ответа УОО", 2},  // the Причина column, and an older row's error text
        {"Загрузка Probe20: Копия EEPROM не сохранена: Нет места на диске.", 1},
        {"Источник питания: Напряжение \"12 В\" вне допуска", 1},  // no Причина: the error text
        {"Клавиатура: причина не записана", 1},
        {"Общий тест: Нет связи; повтор\r\nне помог", 1},
    };
    EXPECT_EQ(Reasons(figures.reasons), expected);
    // What failed after a unit's first failure, apart.
    EXPECT_EQ(figures.laterFailures, 2u);
    const std::vector<std::pair<std::string, std::size_t>> later = {
        {"Программатор не отвечает", 1},
        {"Связь по сети питания: <script>alert('x&y')</script>", 1},
    };
    EXPECT_EQ(Reasons(figures.laterReasons), later);
}

TEST(ReportFigures, FailuresByHourYieldByDayAndFirmware)
{
    const ReportFigures figures = FixtureFigures();
    std::array<std::size_t, 24> hours{};
    hours[8] = 2;
    hours[9] = 1;
    hours[10] = 1;
    hours[11] = 1;  // the working-firmware load at 11:20 failed after the unit's first failure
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
    ExpectCounts(day.total, {3, 1, 0, 2, 14}, "2 December");
    EXPECT_EQ(day.failures, 2u);
    EXPECT_EQ(day.days.size(), 1u);

    const ReportFigures november = FixtureFigures({"", "2026-11-30"});
    ExpectCounts(november.total, {0, 0, 0, 0, 4}, "up to November");
    EXPECT_EQ(november.failures, 2u);

    const ReportFigures december = FixtureFigures({"2026-12-01", ""});
    ExpectCounts(december.total, {7, 3, 1, 3, 38}, "from December");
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
          row("10:02:00", "ActPN420", "выполнено")},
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

// A unit tested across midnight belongs, whole, to the day of its first record: the
// report up to that day shows it finished, the report from the next day does not show
// it at all, and the two add up to the report of both days.
TEST(ReportFigures, AUnitTestedAcrossMidnightIsWholeOnTheDayItBegan)
{
    const Journal journal = JournalOf({
        {"2026-12-10", "23:50:00", "ActProbe20", "Загрузка Probe20", "выполнено", "A"},
        {"2026-12-10", "23:55:00", "ActTGeneric", "Общий тест", "Ошибка", "A", "Нет ответа УОО"},
        {"2026-12-11", "00:05:00", "ActTGeneric", "Общий тест", "Верно", "A"},
        {"2026-12-11", "00:10:00", "ActPN420", "Загрузка PN420", "выполнено", "A"},
        {"2026-12-11", "09:00:00", "ActProbe20", "Загрузка Probe20", "выполнено", "B"},
        {"2026-12-11", "09:01:00", "ActTGeneric", "Общий тест", "Верно", "B"},
        {"2026-12-11", "09:05:00", "ActPN420", "Загрузка PN420", "выполнено", "B"},
    });
    ASSERT_EQ(journal.rows.size(), 7u);
    const struct {
        ReportPeriod period;
        Counts counts;
        std::size_t failures;
    } cases[] = {
        {{}, {2, 1, 1, 0, 7}, 1},
        {{"", "2026-12-10"}, {1, 0, 1, 0, 4}, 1},  // A, retested, with its rows after midnight
        {{"2026-12-11", ""}, {1, 1, 0, 0, 3}, 0},  // B alone: A began the day before
        {{"2026-12-11", "2026-12-11"}, {1, 1, 0, 0, 3}, 0},
        {{"2026-12-12", ""}, {0, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        const std::string what = c.period.from + ".." + c.period.to;
        const ReportFigures figures = ComputeFigures(RowsInPeriod(journal.rows, c.period));
        ExpectCounts(figures.total, c.counts, what);
        EXPECT_EQ(figures.failures, c.failures) << what;
        for (const DayYield& day : figures.days)
            EXPECT_TRUE(day.date >= c.period.from && (c.period.to.empty() || day.date <= c.period.to)) << what;
    }
}

// Every verdict the station writes: the four words, and a load's two with the note that
// the unit's EEPROM copy was not kept. The note is a failure, never a pass.
TEST(ReportFigures, EveryVerdictTheJournalCanHoldCountsAsTheStationMeantIt)
{
    const struct {
        const char* verdict;
        std::optional<RowOutcome> outcome;
        bool firmwareLoaded;
    } cases[] = {
        {"Верно", RowOutcome::Passed, false},
        {"Ошибка", RowOutcome::Failed, false},
        {"выполнено", RowOutcome::Passed, true},
        {"не выполнено", RowOutcome::Failed, false},
        {"выполнено, копия EEPROM не сохранена", RowOutcome::Failed, true},
        {"не выполнено, копия EEPROM не сохранена", RowOutcome::Failed, false},
        {"Отменено", std::nullopt, false},
        {"выполнено,", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutcomeOf(c.verdict), c.outcome) << c.verdict;
        EXPECT_EQ(FirmwareLoaded(c.verdict), c.firmwareLoaded) << c.verdict;
    }

    // A unit whose copy was lost at its test-firmware load, every test passed after.
    const Journal journal = JournalOf({
        {"2026-12-10", "10:00:00", "ActProbe20", "Загрузка Probe20", "выполнено, копия EEPROM не сохранена", "C",
         "Копия EEPROM не сохранена: Недостаточно места на диске."},
        {"2026-12-10", "10:01:00", "ActTGeneric", "Общий тест", "Верно", "C"},
        {"2026-12-10", "10:05:00", "ActPN420", "Загрузка PN420", "выполнено", "C"},
    });
    ASSERT_EQ(journal.rows.size(), 3u);
    const ReportFigures figures = ComputeFigures(journal.rows);
    ExpectCounts(figures.total, {1, 0, 0, 1, 3}, "copy lost");
    ASSERT_EQ(figures.units.size(), 1u);
    EXPECT_TRUE(figures.units[0].eepromCopyLost);
    EXPECT_EQ(figures.failures, 1u);
    EXPECT_EQ(Reasons(figures.reasons), (std::vector<std::pair<std::string, std::size_t>>{
                                            {"Загрузка Probe20: Копия EEPROM не сохранена: Недостаточно места на диске.", 1}}));
    for (const ActionFigures& action : figures.actions)
        EXPECT_EQ(action.failures, action.action == "ActProbe20" ? 1u : 0u) << action.action;
    // Its firmware went in all the same.
    ASSERT_FALSE(figures.firmware.empty());
    EXPECT_EQ(figures.firmware[0].action, "ActProbe20");
    EXPECT_EQ(figures.firmware[0].done, 1u);
}

// The Pareto counts causes, not wordings: texts that differ only in their numbers are one
// reason, a reason that names no device says which action it came from, and only a
// unit's first failure counts in it, its later ones apart.
TEST(ReportFigures, ReasonsAreCausesNotWordings)
{
    const Journal journal = JournalOf({
        {"2026-12-10", "10:00:00", "ActTLine", "Передача в линию", "Ошибка", "U1", "Зафиксировано 11 ошибок"},
        {"2026-12-10", "10:01:00", "ActTNet", "Связь по сети питания", "Ошибка", "U1", "Потеряно пакетов: 40 из 100"},
        {"2026-12-10", "11:00:00", "ActTLine", "Передача в линию", "Ошибка", "U2", "Зафиксировано 15 ошибок"},
        {"2026-12-10", "12:00:00", "ActTLine", "Передача в линию", "Ошибка", "U3", "Зафиксировано 15 ошибок"},
        {"2026-12-10", "13:00:00", "ActPN420", "Загрузка PN420", "не выполнено", "U4", "Не удается найти указанный файл."},
        {"2026-12-10", "14:00:00", "ActProbe20", "Загрузка Probe20", "не выполнено", "U5", "Не удается найти указанный файл."},
        {"2026-12-10", "15:00:00", "ActTGeneric", "Общий тест", "Ошибка", "U6", "Нет ответа от УОО"},
        {"2026-12-10", "15:01:00", "ActTAll", "Проверить все", "Ошибка", "U6", "Общий тест: Нет ответа от УОО"},
        {"2026-12-10", "15:02:00", "ActTPower", "Источник питания", "Ошибка", "U6", "Напряжение шлейфа 1 больше максимума"},
        {"2026-12-10", "15:03:00", "ActTPower", "Источник питания", "Ошибка", "U6", "Напряжение шлейфа 3 больше максимума"},
        {"2026-12-10", "16:00:00", "ActTGeneric", "Общий тест", "Ошибка", "U7", "Нет ответа от RQ550L на COM3"},
    });
    ASSERT_EQ(journal.rows.size(), 11u);
    const ReportFigures figures = ComputeFigures(journal.rows);
    EXPECT_EQ(figures.failures, 7u);
    const std::vector<std::pair<std::string, std::size_t>> first = {
        {"Передача в линию: Зафиксировано … ошибок", 3},
        {"Загрузка PN420: Не удается найти указанный файл.", 1},
        {"Загрузка Probe20: Не удается найти указанный файл.", 1},
        {"Нет ответа от RQ550L на COM3", 1},  // numbers inside a name stay
        {"Нет ответа от УОО", 1},
    };
    EXPECT_EQ(Reasons(figures.reasons), first);
    ASSERT_FALSE(figures.reasons.empty());
    const std::vector<NumberVariant>& numbers = figures.reasons[0].numbers;
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0].numbers, "15");
    EXPECT_EQ(numbers[0].count, 2u);
    EXPECT_EQ(numbers[1].numbers, "11");
    EXPECT_EQ(numbers[1].count, 1u);
    EXPECT_TRUE(figures.reasons[1].numbers.empty());  // one wording: shown as it reads

    EXPECT_EQ(figures.laterFailures, 3u);
    const std::vector<std::pair<std::string, std::size_t>> later = {
        {"Источник питания: Напряжение шлейфа … больше максимума", 2},
        {"Связь по сети питания: Потеряно пакетов: 40 из 100", 1},
    };
    EXPECT_EQ(Reasons(figures.laterReasons), later);
    std::size_t byHour = 0;
    for (const std::size_t count : figures.failuresByHour)
        byHour += count;
    EXPECT_EQ(byHour, figures.failures);
}

// The virtual station loads its images from a temporary folder of each run: one image is
// one row whatever folder it came from, and two images with one name are two rows.
// The same fault on two stations names two local folders: one reason, naming the file
// alone; quotes around a text that is no path stay as they are.
TEST(ReportFigures, AReasonNamesNoLocalFolder)
{
    const Journal journal = JournalOf({
        {"2026-12-10", "10:00:00", "ActProbe20", "Загрузка Probe20", "не выполнено, копия EEPROM не сохранена", "U1",
         "Копия EEPROM не сохранена: Не удалось записать файл \"/home/op1/.local/share/Kelvorn/TestPN420/eeprom\"."},
        {"2026-12-10", "11:00:00", "ActProbe20", "Загрузка Probe20", "не выполнено, копия EEPROM не сохранена", "U2",
         "Копия EEPROM не сохранена: Не удалось записать файл \"C:\\Users\\op2\\AppData\\Local\\Kelvorn\\TestPN420\\eeprom\"."},
        {"2026-12-10", "12:00:00", "ActTSound", "Звук", "Ошибка", "U3", "Нажата \"Отмена\""},
    });
    const ReportFigures figures = ComputeFigures(journal.rows);
    ASSERT_EQ(figures.reasons.size(), 2u);
    EXPECT_EQ(figures.reasons[0].reason, "Загрузка Probe20: Копия EEPROM не сохранена: Не удалось записать файл \"eeprom\".");
    EXPECT_EQ(figures.reasons[0].count, 2u);
    EXPECT_EQ(figures.reasons[1].reason, "Звук: Нажата \"Отмена\"");
}

TEST(ReportFigures, FirmwareIsCountedByFileNameAndSha256NotByFolder)
{
    const std::string a(64, 'a'), b(64, 'b');
    std::vector<Record> records;
    const char* const folders[] = {"/tmp/virtual-station-Xq1/", "/tmp/virtual-station-Zr7/", "C:\\Прошивки\\", ""};
    for (const char* folder : folders)
        records.push_back({"2026-12-10", "10:00:00", "ActProbe20", "Загрузка Probe20", "выполнено", "U",
                           "", std::string(folder) + "Probe20.hex", a});
    records.push_back({"2026-12-10", "11:00:00", "ActProbe20", "Загрузка Probe20", "не выполнено", "V", "x",
                       "/tmp/virtual-station-Ab3/Probe20.hex", b});
    const ReportFigures figures = ComputeFigures(JournalOf(records).rows);
    ASSERT_EQ(figures.firmware.size(), 2u);
    EXPECT_EQ(figures.firmware[0].file, "Probe20.hex");
    EXPECT_EQ(figures.firmware[0].sha256, a);
    EXPECT_EQ(figures.firmware[0].loads, 4u);
    EXPECT_EQ(figures.firmware[0].done, 4u);
    EXPECT_EQ(figures.firmware[1].file, "Probe20.hex");
    EXPECT_EQ(figures.firmware[1].sha256, b);
    EXPECT_EQ(figures.firmware[1].done, 0u);
}

}  // namespace
