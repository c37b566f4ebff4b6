// The operator's answer in the progress dialog, the result labels and the actions.
#include "station/ActionTable.h"
#include "StationFixture.h"

#include <new>

namespace {

using DialogsTest = StationFixture;
using Answer = ScriptedShell::AbortAnswer;

// Each row scripts one answer and lets the shell pump messages once. OK ends as 1; Cancel and the
// close box both end as 2; a disabled OK or no answer leaves 0 with the dialog still up.
TEST_F(DialogsTest, ProgressDialogAnswerFollowsTheOperator)
{
    const struct {
        const char* what;
        bool okEnabled;
        Answer answer;
        int expected;
        bool visibleAfter;
        bool okEnabledAfter;
    } cases[] = {
        {"OK", true, Answer::Ok, 1, false, true},
        {"Прервать", true, Answer::Cancel, 2, false, true},
        {"close box", true, Answer::Close, 2, false, false},
        {"Enter on a disabled OK", false, Answer::Ok, 0, true, false},
        {"nothing yet", true, Answer::Wait, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 7 is none of the results used in the table, so the 0 checked after ShowAbort can only
        // come from the showing itself.
        station.State().FAbortRequested = 7;  // whatever the last test left
        shell.SetAbortOkEnabled(c.okEnabled);
        shell.ShowAbort();
        EXPECT_EQ(station.State().FAbortRequested, 0);
        EXPECT_TRUE(station.State().FPumpMessages);
        shell.abortAnswers = {c.answer};
        shell.ProcessMessages();
        EXPECT_EQ(station.State().FAbortRequested, c.expected);
        // Recording an answer and ending the pumping go together: 1 or 2 must leave the flag
        // false, 0 must leave it true, or a waiting loop would hang or stop early.
        EXPECT_EQ(station.State().FPumpMessages, c.expected == 0);
        EXPECT_EQ(shell.abortVisible, c.visibleAfter);
        // This column separates the two ways to reach 2: Cancel leaves OK enabled, the close box
        // leaves it disabled.
        EXPECT_EQ(shell.AbortOkEnabled(), c.okEnabledAfter);
        // Two of the rows leave the dialog on screen, so it is hidden before the next row shows it
        // again.
        shell.HideAbort();
    }
}

// Two showings are needed: a title taken only the first time would pass with one and fail here
// with the old caption.
TEST_F(DialogsTest, EveryShowingTakesTheNewCaptionAsTitle)
{
    shell.SetAbortCaption("Общий тест");
    shell.ShowAbort();
    shell.HideAbort();
    shell.SetAbortCaption("Клавиатура");
    shell.ShowAbort();
    EXPECT_EQ(shell.abortTitle, "Клавиатура");
}

// Showing resets the answer to 0, so the click has to come after it. Hiding must not reset it
// again, as the answer may be read once the dialog is gone.
TEST_F(DialogsTest, HidingKeepsTheAnswer)
{
    shell.SetAbortOkEnabled(true);
    shell.ShowAbort();
    station.BtOKClick();
    shell.HideAbort();
    EXPECT_EQ(station.State().FAbortRequested, 1);
}

TEST_F(DialogsTest, ClearResultsBlanksAllTwelveLabelsAndTheErrorCount)
{
    // Odd labels get one verdict and even ones the other, so clearing has to work for both texts
    // and no label starts out empty.
    for (int i = 0; i < kResultLabelCount; ++i)
        shell.SetResultText(static_cast<TResultLabel>(i), i % 2 ? "Верно" : "Ошибка");
    station.State().FErrorCount = 5;
    station.ClearResults();
    EXPECT_EQ(station.State().FErrorCount, 0);
    for (int i = 0; i < kResultLabelCount; ++i)
        EXPECT_EQ(shell.ResultText(static_cast<TResultLabel>(i)), "") << ResultLabelName(static_cast<TResultLabel>(i));
}

// Switching on and then off forces a change of each action in the second pass, whatever state the
// actions started in.
TEST_F(DialogsTest, EnableAllActionsSetsEveryAction)
{
    station.EnableAllActions(true);
    for (const ActionInfo& a : kActionList)
        EXPECT_TRUE(shell.ActionEnabled(a.id)) << a.name;
    station.EnableAllActions(false);
    for (const ActionInfo& a : kActionList)
        EXPECT_FALSE(shell.ActionEnabled(a.id)) << a.name;
}

// The flag is set by hand here, without a running action. Starting from enabled actions makes the
// first update do real work; the second must bring them back.
TEST_F(DialogsTest, IdleUpdateEnablesActionsExactlyWhileNothingPumps)
{
    station.EnableAllActions(true);
    station.State().FPumpMessages = true;
    // The updates run to the end before the first check, so an update that disturbed another
    // action's state would show.
    for (const ActionInfo& a : kActionList)
        station.ActionListUpdate(a.id);
    for (const ActionInfo& a : kActionList)
        EXPECT_FALSE(shell.ActionEnabled(a.id)) << a.name;
    station.State().FPumpMessages = false;
    for (const ActionInfo& a : kActionList)
        station.ActionListUpdate(a.id);
    for (const ActionInfo& a : kActionList)
        EXPECT_TRUE(shell.ActionEnabled(a.id)) << a.name;
}

TEST_F(DialogsTest, InstructionDialogBeepsOnShow)
{
    shell.ShowMetodModal();
    ASSERT_EQ(sim.beeper.beeps.size(), 1u);
    EXPECT_EQ(sim.beeper.beeps[0].frequencyHz, 1000u);
    EXPECT_EQ(sim.beeper.beeps[0].durationMs, 200u);
}

TEST_F(DialogsTest, ActionListHasTheWindowsOrderCaptionsAndTags)
{
    std::string captions;
    int tagged = 0;
    // Each caption is followed by "|", so one string comparison fixes the wording, the order and
    // the number of the 20 entries.
    for (const ActionInfo& a : kActionList) {
        captions += std::string(a.caption) + "|";
        tagged += a.tag;
    }
    EXPECT_EQ(captions,
              "Выход|Загрузка Probe20|Источник питания|Общий тест|Клавиатура|Индикация|Звук|Брелок|"
              "Передача сообщений|Телефонная линия|Шлейфы|Реле|Связь по сети питания|Проверить все|"
              "Загрузка PN420|Прием|Передача в линию|Параметры...|Передача|Проверка устройств|");
    EXPECT_EQ(tagged, 11);
    EXPECT_EQ(ActionInfoOf(TActionId::ActRXPNet).hint, "Прием по сети");
    EXPECT_EQ(ActionInfoOf(TActionId::ActTRPNet).hint, "Передача в сеть");
    // Addresses are compared, not contents: both lookups must lead to the same table entry. An
    // unknown name gives a null pointer, which a caller has to test for.
    EXPECT_EQ(FindAction("ActTGeneric"), &ActionInfoOf(TActionId::ActTGeneric));
    EXPECT_EQ(FindAction("ActNothing"), nullptr);
}

TEST_F(DialogsTest, ExitClosesTheWindow)
{
    station.Execute(TActionId::ActExit);
    EXPECT_TRUE(shell.closed);
}

// A full stop is added to "Нет ответа", not doubled after "Сбой.", and not put into an empty text,
// which still gets its own box.
TEST_F(DialogsTest, UncaughtErrorsEndWithAFullStopUnlessPunctuated)
{
    station.ShowException("Нет ответа");
    station.ShowException("Сбой.");
    station.ShowException("");
    ASSERT_EQ(shell.messages.size(), 3u);
    EXPECT_EQ(shell.messages[0].text, "Нет ответа.");
    EXPECT_EQ(shell.messages[0].caption, "Программа TestPN420");
    EXPECT_EQ(shell.messages[1].text, "Сбой.");
    EXPECT_EQ(shell.messages[2].text, "");
}

TEST_F(DialogsTest, OutOfMemoryInAnActionIsShownInRussian)
{
    // The callback runs in place of the settings dialog, so the exception starts inside a running
    // action and has to be caught by Execute for the test to go on.
    shell.onSetup = [](StationSettings&) { throw std::bad_alloc(); };
    station.Execute(TActionId::ActSetup);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "Недостаточно памяти для завершения операции.");
    EXPECT_EQ(shell.messages[0].caption, "Программа TestPN420");
    // The failure path must undo what starting the action did: no action counts as running and the
    // command can be chosen again.
    EXPECT_FALSE(station.ActionRunning());
    EXPECT_TRUE(shell.ActionEnabled(TActionId::ActSetup));
}

}  // namespace
