// The start words each test sends, as the settings choose them, and the stand left idle
// after every test.
#include "ProcedureFixture.h"

#include "core/HexText.h"

namespace {

using Answer = ScriptedShell::AbortAnswer;

struct WordCase {
    TActionId action;
    bool rev5;
    bool cycles;
    int param;
    std::vector<std::uint16_t> words;  // after the quiet abort, aborts left out
};

TEST(CommandWords, EachTestSendsTheWordItsSettingsChoose)
{
    const WordCase cases[] = {
        {TActionId::ActTKeyboard, false, false, 0, {0x0D00}},
        {TActionId::ActTKeyboard, true, false, 0, {0x0D80}},
        {TActionId::ActTKeyboard, false, true, 0, {0x0D01}},
        {TActionId::ActTKeyboard, true, true, 0, {0x0D81}},
        {TActionId::ActTSensor, false, false, 0, {0x1500, 0x1501}},
        {TActionId::ActTSensor, false, true, 0, {0x1502, 0x1503}},
        {TActionId::ActTRelay, false, false, 0, {0x1D00}},
        {TActionId::ActTRelay, false, true, 0, {0x1D01}},
        {TActionId::ActTLine, false, false, 0, {0x2500}},
        {TActionId::ActTLine, false, true, 0, {0x2501}},
        {TActionId::ActLineAdjust, false, false, 0, {0x2900}},
        {TActionId::ActLineAdjust, false, false, 5, {0x2905}},
        {TActionId::ActLineAdjust, false, true, 7, {0x2907}},
        {TActionId::ActTIndication, true, true, 3, {0x1100}},
        {TActionId::ActTTrinket, true, true, 3, {0x3514}},
        {TActionId::ActTSound, true, true, 3, {0x1900}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(std::string(ActionInfoOf(c.action).name) + " rev5=" + std::to_string(c.rev5) +
                     " cycles=" + std::to_string(c.cycles) + " param=" + std::to_string(c.param));
        StationBench f;
        f.shell.settings.RbRev5 = c.rev5;
        f.shell.settings.RbRev6 = !c.rev5;
        f.shell.settings.CBCycles = c.cycles;
        f.shell.settings.SEParam = c.param;
        // The cyclic variants run until they are stopped: the operator stops each at once.
        f.shell.abortAnswers = {Answer::Cancel, Answer::Cancel};
        f.RunAction(c.action);
        std::vector<std::uint16_t> words;
        for (std::uint16_t w : f.Words())
            if (w != 0x0900)
                words.push_back(w);
        EXPECT_EQ(words, c.words);
        ASSERT_GE(f.shell.log.size(), 2u);
        EXPECT_EQ(f.shell.log[1], "Посылаю команду " + HexWord(c.words.front()));
        f.ExpectLeftUsable();
    }
}

// Whatever a test did to the stand, it is back idle afterwards: the loops at 2.2 kOhm,
// the relay-test output off, the network lines at rest. (Only an error in the middle of
// the sensor-loop test leaves the loops where they were.)
TEST(StandOrder, EveryTestLeavesTheStandIdle)
{
    const TActionId actions[] = {TActionId::ActTKeyboard, TActionId::ActTIndication, TActionId::ActTSound,
                                 TActionId::ActTTrinket,  TActionId::ActTSensor,     TActionId::ActTRelay,
                                 TActionId::ActTLine,     TActionId::ActLineAdjust};
    const struct {
        const char* what;
        const char* scenario;
        std::vector<Answer> answers;
    } ends[] = {
        {"healthy unit", "", {}},
        {"operator aborts", "", {Answer::Cancel, Answer::Cancel}},
        {"unit fails", "unit 0D00 result 251\nunit 1100 result 249\nunit 1900 result 20\nunit 3514 result 248\n"
                       "unit 1500 result 0x11\nunit 1D00 result 246\nunit 2500 result 15\nunit 2900 result 17\n", {}},
        {"abort refused", "unit 0900 reply 0000\n", {}},
    };
    for (const auto& end : ends) {
        for (TActionId action : actions) {
            SCOPED_TRACE(std::string(end.what) + ": " + std::string(ActionInfoOf(action).name));
            StationBench f;
            f.scenarioText = end.scenario;
            f.shell.abortAnswers.assign(end.answers.begin(), end.answers.end());
            f.RunAction(action);
            f.ExpectStandIdle();
            f.ExpectLeftUsable();
        }
    }
}

}  // namespace
