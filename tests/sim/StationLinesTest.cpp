// The scenario's lines about the station itself (calendar, station) and the operator's
// answers to the question for the unit's number: what each good line gives, the exact
// message for each bad one.
#include "platform/Clock.h"
#include "sim/operator/VirtualOperator.h"
#include "sim/scenario/Scenario.h"
#include "sim/station/VirtualStation.h"
#include "tests/support/StationErrorText.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// std::tm has no equality operator, so its date and time fields are copied here to be compared as
// one value.
struct LocalMoment {
    int year, month, day, hour, minute, second;
    bool operator==(const LocalMoment&) const = default;
};

LocalMoment MomentOf(std::int64_t seconds)
{
    // std::tm counts years from 1900 and months from zero: December 2026 arrives as 126 and 11,
    // and leaves as 2026 and 12.
    const std::tm tm = LocalCalendar(seconds);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

TEST(ScenarioStationLines, CalendarAndNameGoToTheStation)
{
    // An empty optional stands for a scenario with no calendar line, and an empty name for one
    // with no station line. The last row puts station first to show that the order of the two
    // lines does not matter.
    const struct {
        const char* text;
        std::optional<LocalMoment> start;
        std::string name;
    } cases[] = {
        {"", std::nullopt, ""},
        {"calendar 2026-12-15 08:00:00", LocalMoment{2026, 12, 15, 8, 0, 0}, ""},
        {"CALENDAR 2024-02-29 23:59:59  # a leap day", LocalMoment{2024, 2, 29, 23, 59, 59}, ""},
        {"station PN-Bench_2.a", std::nullopt, "PN-Bench_2.a"},
        {"station A\ncalendar 2000-01-01 00:00:00", LocalMoment{2000, 1, 1, 0, 0, 0}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Scenario s = ParseScenario(c.text);
        EXPECT_EQ(s.station.name, c.name);
        // ASSERT rather than EXPECT: if a start is expected but absent, the test must stop here,
        // before the optional is dereferenced below.
        ASSERT_EQ(s.station.calendarStart.has_value(), c.start.has_value());
        if (c.start) {
            EXPECT_EQ(MomentOf(*s.station.calendarStart), *c.start);
        }
    }
}

TEST(ScenarioStationLines, TheVirtualStationTakesThem)
{
    VirtualStation sim(ParseScenario("calendar 2026-12-15 08:00:00\nstation bench-2\n"));
    EXPECT_EQ(MomentOf(sim.wallClock.NowSeconds()), (LocalMoment{2026, 12, 15, 8, 0, 0}));
    EXPECT_EQ(sim.Devices().identity.station, "bench-2");
    // Sleep counts milliseconds: 61'000 is 61 seconds, enough to carry into the minute, so
    // 08:00:00 becomes 08:01:01.
    sim.clock.Sleep(61'000);
    EXPECT_EQ(MomentOf(sim.wallClock.NowSeconds()), (LocalMoment{2026, 12, 15, 8, 1, 1})) << "the virtual clock moves it";
}

TEST(ScenarioOperatorLines, UnitNumbersQueueInOrder)
{
    // Covers the three kinds of answer: a number, cancel, which is stored as nullopt, and a quoted
    // empty string, stored as "". Cancel and the empty answer must stay distinct in the queue.
    const Scenario s = ParseScenario("operator unit-number A-17\noperator unit-number cancel\n"
                                     "Operator Unit-Number \"\"\noperator unit-number ПН0042\n");
    EXPECT_EQ(s.operatorScript.unitNumbers,
              (std::deque<std::optional<std::string>>{"A-17", std::nullopt, "", "ПН0042"}));
    // The unit-number lines must fill their own queue only and leave the operator's other answers
    // empty.
    EXPECT_TRUE(s.operatorScript.progress.answers.empty());
    EXPECT_TRUE(s.operatorScript.message.answers.empty());
}

TEST(VirtualOperatorUnitNumber, AnswersInOrderThenEmpty)
{
    VirtualOperator op(ParseScenario("operator unit-number A-17\noperator unit-number cancel\n").operatorScript);
    EXPECT_EQ(op.UnitNumber(), std::optional<std::string>("A-17"));
    EXPECT_EQ(op.UnitNumber(), std::nullopt);
    // Two answers were scripted, so the third call finds the queue used up. It gives an empty
    // string, not nullopt, which would mean that the operator cancelled.
    EXPECT_EQ(op.UnitNumber(), std::optional<std::string>(""));
    EXPECT_EQ(op.UnitNumber(), std::optional<std::string>("")) << "the empty answer, once the queue is used up";
}

TEST(VirtualOperatorWhichSettings, AnswersInOrderThenCancel)
{
    VirtualOperator op(
        ParseScenario("operator settings copy\noperator settings copy 2\nOperator Settings FACTORY\noperator settings cancel\n")
            .operatorScript);
    // The script numbers units from one and the choice from zero: plain "copy" means the first
    // unit, index 0, and "copy 2" gives index 1.
    EXPECT_EQ(op.WhichSettings(), TSettingsChoice(TSettingsAnswer::Unit, 0));
    EXPECT_EQ(op.WhichSettings(), TSettingsChoice(TSettingsAnswer::Unit, 1)) << "the second unit offered";
    EXPECT_EQ(op.WhichSettings(), TSettingsAnswer::Factory);
    EXPECT_EQ(op.WhichSettings(), TSettingsAnswer::Cancel);
    // The fifth call has no scripted answer left. Here the fallback is Cancel, unlike the
    // unit-number question, which falls back to an empty answer.
    EXPECT_EQ(op.WhichSettings(), TSettingsAnswer::Cancel) << "nobody answers: the load is cancelled";
}

TEST(ScenarioStationLines, EachBadLineIsRefusedWithItsMessage)
{
    const std::string p = "Ошибка в сценарии, строка ";
    // Shared by two forms of the message: a missing date gets this text alone, while a wrong one
    // also gets the allowed years and the offending word.
    const std::string date = "дата ГГГГ-ММ-ДД, например 2026-12-15";
    const std::string name = "имя станции: латинские буквы, цифры, \".\", \"_\" и \"-\", не длиннее 63 знаков";
    const struct {
        // A std::string, unlike in the tables above, because one row builds its text: a name of 64
        // letters, one over the limit of 63. Its message quotes just the first 40 letters followed
        // by "...".
        std::string text;
        std::string message;
    } cases[] = {
        {"calendar", p + "1: после \"calendar\" ожидается " + date},
        {"calendar 15.12.2026 08:00:00",
         p + "1: после \"calendar\" ожидается " + date + ", год от 2000 до 2099, а не \"15.12.2026\""},
        {"calendar 2026-02-29 08:00:00",
         p + "1: после \"calendar\" ожидается " + date + ", год от 2000 до 2099, а не \"2026-02-29\""},
        {"calendar 1999-12-31 08:00:00",
         p + "1: после \"calendar\" ожидается " + date + ", год от 2000 до 2099, а не \"1999-12-31\""},
        {"calendar 2026-12-15", p + "1: после \"2026-12-15\" ожидается время ЧЧ:ММ:СС, например 08:00:00"},
        {"calendar 2026-12-15 8:00:00",
         p + "1: после \"2026-12-15\" ожидается время ЧЧ:ММ:СС, например 08:00:00, а не \"8:00:00\""},
        {"calendar 2026-12-15 24:00:00",
         p + "1: после \"2026-12-15\" ожидается время ЧЧ:ММ:СС, например 08:00:00, а не \"24:00:00\""},
        {"calendar 2026-12-15 08:00:00 UTC", p + "1: лишнее слово \"UTC\" в конце строки"},
        {"calendar 2026-12-15 08:00:00\n\ncalendar 2026-12-16 08:00:00",
         p + "3: календарь станции уже задан в строке 1"},
        {"station", p + "1: после \"station\" ожидается " + name},
        {"station станция-1", p + "1: после \"station\" ожидается " + name + ", а не \"станция-1\""},
        {"station a/b", p + "1: после \"station\" ожидается " + name + ", а не \"a/b\""},
        {"station " + std::string(64, 'x'),
         p + "1: после \"station\" ожидается " + name + ", а не \"" + std::string(40, 'x') + "...\""},
        {"station A B", p + "1: лишнее слово \"B\" в конце строки"},
        {"station A\nstation B", p + "2: имя станции уже задано в строке 1"},
        {"operator unit-number", p + "1: после \"unit-number\" ожидается номер УОО, \"\" (пустой ответ) или cancel"},
        {"operator unit-number 12 34", p + "1: лишнее слово \"34\" в конце строки"},
        {"operator unit-number cancel now", p + "1: лишнее слово \"now\" в конце строки"},
        {"operator settings", p + "1: после \"settings\" ожидается ответ copy, factory или cancel"},
        {"operator settings yes", p + "1: после \"settings\" ожидается ответ copy, factory или cancel, а не \"yes\""},
        {"operator settings copy now", p + "1: лишнее слово \"now\" в конце строки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The whole message is compared, so any change to the parser's wording, quotes or
        // punctuation has to be repeated in the table.
        EXPECT_EQ(ErrorText([&] { ParseScenario(c.text); }), c.message);
    }
}

}  // namespace
