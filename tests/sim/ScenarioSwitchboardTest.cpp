// The training stand's switches: every position reads as a scenario and comes back from
// the scenario it writes; a hand-written scenario keeps what no switch stands for and
// comes back as written but for the moved switches; a refused move says why in the
// panel's words.
#include "platform/StationError.h"
#include "sim/scenario/ScenarioSwitchboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ScenarioSwitches, EachSwitchIsWellDescribed)
{
    std::set<std::string_view> ids;
    for (const ScenarioSwitch& s : ScenarioSwitches()) {
        SCOPED_TRACE(std::string(s.id));
        EXPECT_TRUE(ids.insert(s.id).second) << "id used twice";
        EXPECT_FALSE(s.group.empty());
        EXPECT_FALSE(s.label.empty());
        ASSERT_GE(s.choices.size(), 2u);
        EXPECT_TRUE(s.choices[0].lines.empty()) << "the first position is the healthy one and says nothing";
        bool numbered = false;
        for (const SwitchChoice& c : s.choices.subspan(1)) {
            EXPECT_FALSE(c.lines.empty()) << c.label;
            numbered = numbered || c.lines.find("{}") != std::string_view::npos;
        }
        if (numbered) {
            EXPECT_LE(s.minimum, s.initial);
            EXPECT_LE(s.initial, s.maximum);
        }
    }
}

// Every position of every switch, at its initial number and at both ends of its range:
// the scenario it makes reads, and a switchboard that loads that scenario stands the same.
TEST(ScenarioSwitchboard, EveryPositionReadsAndComesBackFromItsScenario)
{
    for (const ScenarioSwitch& s : ScenarioSwitches()) {
        for (std::size_t c = 0; c < s.choices.size(); ++c) {
            const bool numbered = s.choices[c].lines.find("{}") != std::string_view::npos;
            for (const int number : numbered ? std::vector<int>{s.initial, s.minimum, s.maximum} : std::vector<int>{s.initial}) {
                SCOPED_TRACE(std::string(s.id) + " / " + std::string(s.choices[c].label) + " / " + std::to_string(number));
                ScenarioSwitchboard board;
                ASSERT_NO_THROW(board.Set(s.id, {c, number}));
                ScenarioSwitchboard reread;
                ASSERT_NO_THROW(reread.Load(board.Text())) << board.Text();
                EXPECT_EQ(reread.PositionOf(s.id), (ScenarioSwitchboard::Position{c, number}));
                EXPECT_TRUE(reread.OtherLines().empty());
                EXPECT_EQ(reread.Text(), board.Text());
                for (const ScenarioSwitch& other : ScenarioSwitches()) {
                    if (other.id != s.id) {
                        EXPECT_EQ(reread.PositionOf(other.id).choice, 0u) << other.id;
                    }
                }
            }
        }
    }
}

TEST(ScenarioSwitchboard, AHandWrittenScenarioKeepsWhatNoSwitchStandsFor)
{
    ScenarioSwitchboard board;
    board.Load("# a unit with a bad keyboard\r\n"
               "UNIT 3d00 RESULT 0xFB   # written as a person would\r\n"
               "\r\n"
               "unit 3D00/2 result 1\n"
               "operator progress cancel after 3s\n"
               "unit 1500 result 16\n"  // one phase of a broken loop only: not the switch's position
               "stand ind  stuck\thigh\n"
               "network lose share 22%");
    EXPECT_EQ(board.PositionOf("unit.general"), (ScenarioSwitchboard::Position{1, 251}));
    EXPECT_EQ(board.PositionOf("stand.ind").choice, 1u);
    EXPECT_EQ(board.PositionOf("network.losses"), (ScenarioSwitchboard::Position{1, 22}));
    EXPECT_EQ(board.PositionOf("unit.loops").choice, 0u);
    EXPECT_EQ(board.OtherLines(),
              (std::vector<std::string>{"unit 3D00/2 result 1", "operator progress cancel after 3s", "unit 1500 result 16"}));
    // What it writes back acts as the file did.
    const Scenario written = ParseScenario(board.Text());
    EXPECT_EQ(written.stand.ind.stuck, std::optional<bool>(true));
    EXPECT_EQ(written.network.loseSharePercent, 22);
    ASSERT_EQ(written.unit.commands.size(), 3u);
    EXPECT_EQ(written.operatorScript.progress.answers.size(), 1u);
}

// The trainer's file, saved again, is the same file: its comments, blank lines and order
// stay, and only the lines of the switches moved change, each where it stood.
TEST(ScenarioSwitchboard, SavingKeepsTheFileAndChangesOnlyTheMovedSwitchesLines)
{
    const std::string file = "# Блок с плохой клавиатурой\n"
                             "calendar 2026-03-01 10:00:00\n"
                             "\n"
                             "UNIT 3D00 RESULT 0xFB   # общий тест\n"
                             "# выход IND\n"
                             "stand ind stuck high\n"
                             "operator progress cancel after 3s\n";
    const struct {
        const char* what;
        const char* id;  // null: nothing moved
        ScenarioSwitchboard::Position position;
        std::string text;
        std::string_view newline = "\n";
    } cases[] = {
        {"nothing moved", nullptr, {}, file},
        {"moved in place", "unit.general", {1, 7},
         "# Блок с плохой клавиатурой\ncalendar 2026-03-01 10:00:00\n\nunit 3D00 result 7\n# выход IND\n"
         "stand ind stuck high\noperator progress cancel after 3s\n"},
        {"another fault of the same switch", "stand.ind", {2, 0},
         "# Блок с плохой клавиатурой\ncalendar 2026-03-01 10:00:00\n\nUNIT 3D00 RESULT 0xFB   # общий тест\n"
         "# выход IND\nstand ind stuck low\noperator progress cancel after 3s\n"},
        {"gone healthy", "stand.ind", {0, 0},
         "# Блок с плохой клавиатурой\ncalendar 2026-03-01 10:00:00\n\nUNIT 3D00 RESULT 0xFB   # общий тест\n"
         "# выход IND\noperator progress cancel after 3s\n"},
        {"newly needed", "network.losses", {1, 22}, file + "network lose share 22%\n"},
        {"two lines newly needed", "unit.keyboard", {1, 5}, file + "unit 0D00 result 5\nunit 0D80 result 5\n"},
        {"CR LF kept", "network.losses", {1, 22}, file + "network lose share 22%\n", "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto withNewline = [&](const std::string& text) {
            std::string converted;
            for (const char ch : text)
                converted += ch == '\n' ? std::string(c.newline) : std::string(1, ch);
            return converted;
        };
        ScenarioSwitchboard board;
        board.Load(withNewline(file));
        if (c.id)
            board.Set(c.id, c.position);
        EXPECT_EQ(board.Text(), withNewline(c.text));
        // What was written opens as the switches stood.
        ScenarioSwitchboard reread;
        reread.Load(board.Text());
        if (c.id) {
            EXPECT_EQ(reread.PositionOf(c.id).choice, c.position.choice);
        }
        EXPECT_EQ(reread.Text(), board.Text());
    }
}

// The refusal speaks of what the trainer sees: the switch's caption and position, and the
// line in the way as "Другие строки сценария" shows it, not of the text's line numbers.
TEST(ScenarioSwitchboard, AMoveTheScenarioCannotTakeIsRefusedInThePanelsWordsAndChangesNothing)
{
    ScenarioSwitchboard board;
    board.Load("# IND by hand\n\nstand ind high 2s\n");
    const std::string before = board.Text();
    const ScenarioSwitch& ind = *FindScenarioSwitch("stand.ind");
    try {
        board.Set("stand.ind", {1, 0});
        FAIL() << "a second line for IND was taken";
    } catch (const StationError& e) {
        EXPECT_EQ(std::string(e.what()), "Переключатель \"" + std::string(ind.label) + "\" не встал в положение \"" +
                                             std::string(ind.choices[1].label) +
                                             "\": о том же говорит строка сценария \"stand ind high 2s\" (в "
                                             "\"Другие строки сценария\")");
    }
    EXPECT_EQ(board.PositionOf("stand.ind").choice, 0u);
    EXPECT_EQ(board.Text(), before);
    EXPECT_EQ(board.Current().stand.ind.highMs, 2000);
}

TEST(ScenarioSwitchboard, AScenarioThatDoesNotReadChangesNothing)
{
    ScenarioSwitchboard board;
    board.Set("network.controller", {1, 0});
    EXPECT_THROW(board.Load("network silent\nunit 3D01 result 1\n"), StationError);
    EXPECT_EQ(board.PositionOf("network.controller").choice, 1u);
    EXPECT_EQ(board.Text(), "network silent\n");
    EXPECT_TRUE(board.Current().network.silent);
}

TEST(ScenarioSwitchboard, ANumberOutsideItsRangeIsHeldToIt)
{
    ScenarioSwitchboard board;
    board.Set("network.losses", {1, 400});
    EXPECT_EQ(board.PositionOf("network.losses"), (ScenarioSwitchboard::Position{1, 100}));
    EXPECT_EQ(board.Current().network.loseSharePercent, 100);
}

}  // namespace
