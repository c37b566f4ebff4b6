// The training stand's switches: every position reads as a scenario and comes back from
// the scenario it writes; a hand-written scenario keeps what no switch stands for.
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

TEST(ScenarioSwitchboard, AMoveTheScenarioCannotTakeIsRefusedAndChangesNothing)
{
    ScenarioSwitchboard board;
    board.Load("stand ind falls 2\n");
    const std::string before = board.Text();
    try {
        board.Set("stand.ind", {1, 0});
        FAIL() << "a second line for IND was taken";
    } catch (const StationError& e) {
        EXPECT_NE(std::string(e.what()).find("Ошибка в сценарии, строка"), std::string::npos) << e.what();
    }
    EXPECT_EQ(board.PositionOf("stand.ind").choice, 0u);
    EXPECT_EQ(board.Text(), before);
    EXPECT_EQ(board.Current().stand.ind.stopAfterFalls, 2);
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
