// The scenario's `stand` lines and the levels they give the unit's outputs over time.
#include "platform/StationError.h"
#include "sim/scenario/Scenario.h"
#include "sim/stand/StandSignals.h"
#include "tests/support/StationErrorText.h"

#include <gtest/gtest.h>

namespace {

// Script times are in milliseconds, while StandSignalLevel takes its moment in units a million
// times smaller, that is nanoseconds. The type is 64-bit because 60'000 ms becomes 60'000'000'000,
// which would not fit in 32 bits.
constexpr std::int64_t kMs = 1'000'000;

TEST(StandScenario, LinesSetTheSignals)
{
    // The default script is the baseline: an empty scenario must give exactly this. Each row below
    // that describes one input also expects the other to stay equal to its healthy state.
    const StandScript healthy;
    EXPECT_EQ(ParseScenario("").stand, healthy);
    // Initialisers run in the order stuck level, starting level, high ms, low ms, falls, rises. A
    // property the line omits keeps its default, so "falls 4 low 2s" on relay changes only the low
    // time, to 2000, and the falls, to 4. An empty first field means not stuck.
    const struct {
        const char* text;
        StandSignalScript ind;
        StandSignalScript relay;
    } cases[] = {
        {"stand ind stuck high", {true, true, 500, 500, 0, 0}, healthy.phoneRelay},
        {"STAND IND STUCK LOW", {false, true, 500, 500, 0, 0}, healthy.phoneRelay},
        {"stand ind falls 2", {std::nullopt, true, 500, 500, 2, 0}, healthy.phoneRelay},
        {"stand ind high 1s low 250ms", {std::nullopt, true, 1000, 250, 0, 0}, healthy.phoneRelay},
        {"stand relay stuck low", healthy.ind, {false, false, 500, 500, 0, 0}},
        {"stand relay rises 1", healthy.ind, {std::nullopt, false, 500, 500, 0, 1}},
        {"stand relay falls 4 low 2s", healthy.ind, {std::nullopt, false, 500, 2000, 4, 0}},
        {"stand relay start high\nstand ind start low", {std::nullopt, false, 500, 500, 0, 0},
         {std::nullopt, true, 500, 500, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StandScript stand = ParseScenario(c.text).stand;
        EXPECT_EQ(stand.ind, c.ind);
        EXPECT_EQ(stand.phoneRelay, c.relay);
    }
}

TEST(StandScenario, BadLinesAreRefusedWithTheirMessage)
{
    const std::string p = "Ошибка в сценарии, строка ";
    const struct {
        const char* text;
        // Held as std::string because the concatenation with p yields a temporary, which a const
        // char* would outlive.
        std::string message;
    } cases[] = {
        {"stand", p + "1: после \"stand\" ожидается вход стенда: ind или relay"},
        {"stand lamp", p + "1: после \"stand\" ожидается вход стенда: ind или relay, а не \"lamp\""},
        {"stand ind", p + "1: для входа ind не указано ни одного свойства: stuck, start, high, low, falls или rises"},
        {"stand ind stuck", p + "1: после \"stuck\" ожидается уровень high или low"},
        {"stand ind stuck up", p + "1: после \"stuck\" ожидается уровень high или low, а не \"up\""},
        {"stand ind stuck high falls 2", p + "1: лишнее слово \"falls\" в конце строки"},
        {"stand ind falls 2 stuck low", p + "1: \"stuck\" не сочетается с другими свойствами входа"},
        {"stand ind falls 2 rises 1", p + "1: \"falls\" и \"rises\" нельзя указывать вместе и дважды"},
        {"stand ind falls 0", p + "1: после \"falls\" ожидается число перепадов от 1 до 1000000, а не \"0\""},
        {"stand relay high 0", p + "1: время уровня \"high\" должно быть больше нуля"},
        {"stand relay blink", p + "1: неизвестное свойство входа \"blink\"; ожидается stuck, start, high, low, falls или rises"},
        {"stand ind falls 2\nstand ind stuck low", p + "2: вход ind уже описан в строке 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorText([&] { ParseScenario(c.text); }), c.message);
    }
}

TEST(StandSignal, LevelsFollowTheScriptOverTime)
{
    const StandSignalScript blink {std::nullopt, true, 500, 500, 0, 0};
    const StandSignalScript fromLow {std::nullopt, false, 300, 200, 0, 0};
    // The falls come at 500 and 1500 ms, with a rise at 1000 between them. After the second the
    // level stays low, though free blinking would be high again at 2000 and at 60'000 ms.
    const StandSignalScript twoFalls {std::nullopt, true, 500, 500, 2, 0};
    const StandSignalScript oneRise {std::nullopt, false, 500, 500, 0, 1};
    // Starts low on purpose: at 12'345 ms an unstuck signal would be 345 ms into a low phase, so a
    // high reading proves that stuck overrides the timing.
    const StandSignalScript stuck {true, false, 500, 500, 0, 0};
    const struct {
        const char* what;
        // A reference, so the scripts above must be declared before the table and outlive it.
        const StandSignalScript& signal;
        std::int64_t atMs;
        bool level;
    } cases[] = {
        {"blink starts high", blink, 0, true},       {"blink falls at 500 ms", blink, 500, false},
        {"blink rises at 1 s", blink, 1000, true},   {"blink, tenth second", blink, 9'999, false},
        {"from low, low first", fromLow, 199, false}, {"from low, rises at 200 ms", fromLow, 200, true},
        {"from low, falls at 500 ms", fromLow, 500, false},
        {"two falls: high again at 1 s", twoFalls, 1000, true}, {"two falls: low for good", twoFalls, 2000, false},
        {"two falls: still low much later", twoFalls, 60'000, false},
        {"one rise: low first", oneRise, 100, false}, {"one rise: high for good", oneRise, 1000, true},
        {"one rise: still high much later", oneRise, 60'000, true},
        {"stuck high", stuck, 12'345, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandSignalLevel(c.signal, c.atMs * kMs), c.level) << c.what;
}

}  // namespace
