// The tests of the unit's panel and senses: keyboard, indication, sound, key fob.
#include "ProcedureFixture.h"

namespace {

using Answer = ScriptedShell::AbortAnswer;

// One run of a test that sends a single command. scenario is the text that sets the simulated
// unit's behaviour, empty for a healthy one; answers are what the operator does at successive pump
// points.
struct PlainCase {
    const char* what;
    TActionId action;
    const char* scenario;
    std::vector<Answer> answers;
    Lines tail;  // the log after the banner
    TResultLabel label;
    const char* verdict;
};

// The keyboard and the key fob are the frame with their own values.
TEST(PlainFrameTests, EndAsTheUnitOrTheOperatorSays)
{
    // A result other than 0 ends the log with the text for that test, such as 251 for the
    // keyboard, and "Прервать" ends it with "Операция прекращена". Both give "Ошибка".
    const PlainCase cases[] = {
        {"keyboard good", TActionId::ActTKeyboard, "", {},
         {"Посылаю команду 0D00", "Выполняется команда 0D...", "Операция завершена успешно"}, TResultLabel::STKeyboard, "Верно"},
        {"keyboard fault", TActionId::ActTKeyboard, "unit 0D00 result 251", {},
         {"Посылаю команду 0D00", "Выполняется команда 0D...", "Ошибка клавиатуры"}, TResultLabel::STKeyboard, "Ошибка"},
        {"keyboard, OK cannot be pressed, then Прервать", TActionId::ActTKeyboard, "", {Answer::Ok, Answer::Cancel},
         {"Посылаю команду 0D00", "Выполняется команда 0D...", "Операция прекращена"}, TResultLabel::STKeyboard, "Ошибка"},
        {"key fob good", TActionId::ActTTrinket, "", {},
         {"Посылаю команду 3514", "Выполняется команда 35...", "Операция завершена успешно"}, TResultLabel::STTrinket, "Верно"},
        {"key fob fault", TActionId::ActTTrinket, "unit 3514 result 248", {},
         {"Посылаю команду 3514", "Выполняется команда 35...", "Ошибка приема сигналов брелка"}, TResultLabel::STTrinket, "Ошибка"},
        {"key fob, Прервать", TActionId::ActTTrinket, "", {Answer::Cancel},
         {"Посылаю команду 3514", "Выполняется команда 35...", "Операция прекращена"}, TResultLabel::STTrinket, "Ошибка"},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench for each case, so no log, label or error count carries over.
        StationBench f;
        f.scenarioText = c.scenario;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.RunAction(c.action);
        EXPECT_EQ(f.Tail(), c.tail);
        EXPECT_EQ(f.Label(c.label), c.verdict);
        // The expected count follows from the verdict: 1 for "Ошибка", 0 for "Верно".
        EXPECT_EQ(f.station->State().FErrorCount, std::string(c.verdict) == "Ошибка" ? 1 : 0);
        // OK stays disabled in these two tests. That is why the case answering Ok and then Cancel
        // ends as an abort: the Ok has no effect.
        EXPECT_FALSE(f.shell.AbortOkEnabled());
        f.ExpectLeftUsable();
    }
}

TEST_F(ProcedureFixture, KeyboardShowsTheKeySequenceOnTheDialogsSecondLine)
{
    RunAction(TActionId::ActTKeyboard);
    EXPECT_EQ(shell.log.front(), "======Проверка клавиатуры===================");
    EXPECT_EQ(shell.abortTitle, "Проверка клавиатуры");
    // The line break is part of the expected text; it puts the keys on a line of their own, and
    // the space before it counts as well.
    EXPECT_EQ(shell.abortInfo, "Нажмите на клавиатуре УОО последвательность клавиш \n1 2 3 4 5 6 7 8 9 * 0 #");
}

// The indication: the unit's end counts only after three falls of IND; a level that
// does not change within six passes fails the test.
TEST(Indication, PassesAndFailsByTheFallsOfInd)
{
    const Lines started = {"Посылаю команду 1100", "Выполняется команда 11..."};
    // Puts the two opening lines, which are the same for each case, before the lines that tell the
    // case's end.
    auto with = [&started](Lines more) {
        Lines all = started;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Giving up logs two lines: the stop, then the reason. Too few falls before the unit's own end
    // give the first line alone.
    const Lines noChange = with({"Операция прекращена", "Нет изменения уровня на вых. IND"});
    // The cases sit on both sides of two limits. A unit ending after 2 s has shown two falls and
    // fails; after 3 s it has shown three and passes, with OK still disabled because that takes a
    // fourth. The 200 Ok answers have no effect until OK is enabled, and the first one after that
    // ends the test with "Верно", though the log says "Операция прекращена". Levels of 200 ms each
    // make a period of 400 ms, which is 2.5 Hz.
    const struct {
        const char* what;
        const char* scenario;
        std::vector<Answer> answers;
        Lines tail;
        const char* verdict;
        bool okEnabled;
    } cases[] = {
        {"healthy blink, the operator presses '*' on the unit", "", {}, with({"Операция завершена успешно"}), "Верно", true},
        {"IND stuck high", "stand ind stuck high", {}, noChange, "Ошибка", false},
        {"IND stuck low", "stand ind stuck low", {}, noChange, "Ошибка", false},
        {"IND stops after two falls", "stand ind falls 2", {}, noChange, "Ошибка", false},
        {"two falls, then result 0", "unit 1100 time 2s", {}, with({"Операция прекращена"}), "Ошибка", false},
        {"three falls, then result 0", "unit 1100 time 3s", {}, with({"Операция завершена успешно"}), "Верно", false},
        {"OK after the fourth fall", "", std::vector<Answer>(200, Answer::Ok), with({"Операция прекращена"}), "Верно", true},
        {"result 249", "unit 1100 result 249 time 5s", {}, with({"Ошибка индикации"}), "Ошибка", true},
        {"slowest blink tolerated, 1 s per level", "stand ind high 1s low 1s", {}, with({"Операция завершена успешно"}), "Верно", true},
        {"blink of 2.5 Hz", "stand ind high 200ms low 200ms", {}, with({"Операция завершена успешно"}), "Верно", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationBench f;
        f.scenarioText = c.scenario;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.RunAction(TActionId::ActTIndication);
        EXPECT_EQ(f.Tail(), c.tail);
        EXPECT_EQ(f.Label(TResultLabel::STIndication), c.verdict);
        EXPECT_EQ(f.shell.AbortOkEnabled(), c.okEnabled) << "OK is enabled at the fourth fall";
        f.ExpectLeftUsable();
    }
}

TEST_F(ProcedureFixture, IndicationGivesUpOnTheSixthPassEvenWhenThatPassSeesTheEnd)
{
    // IND set from the start; the unit ends between the fifth and the sixth pass after it.
    scenarioText = "stand ind stuck high\nunit 1100 time 1.15s";
    RunAction(TActionId::ActTIndication);
    // The last line is the point: it shows that the limit on passes decided, not the unit's end.
    // Had the end been taken first, the log would stop at "Операция прекращена", as with two
    // falls.
    EXPECT_EQ(Tail(), (Lines {"Посылаю команду 1100", "Выполняется команда 11...", "Операция прекращена",
                              "Нет изменения уровня на вых. IND"}));
    EXPECT_EQ(Label(TResultLabel::STIndication), "Ошибка");
}

TEST(Sound, TwoPassesEachConfirmedOnTheUnitOrWithOk)
{
    // The last digit picks the signal, 1900 quiet and 1901 loud, while the second line names just
    // the first byte and so is the same for both.
    const Lines quietStart = {"Посылаю команду 1900", "Выполняется команда 19..."};
    const Lines loudStart = {"Посылаю команду 1901", "Выполняется команда 19..."};
    // The words tell the two ways to confirm apart. With '*' the unit ends by itself and 0x1901
    // follows 0x1900 directly; with OK the station first has to stop the unit, so 0x0900 stands
    // between them and the log says "Операция прекращена", yet the pass counts as good. A refused
    // command has no "Выполняется" line, as it never started.
    const struct {
        const char* what;
        const char* scenario;
        std::vector<Answer> answers;
        Lines tail;
        const char* verdict;
        std::vector<std::uint16_t> words;
    } cases[] = {
        {"both confirmed on the unit", "", {},
         Join({quietStart, {"Операция завершена успешно"}, loudStart, {"Операция завершена успешно"}}), "Верно",
         {0x0900, 0x1900, 0x1901}},
        {"quiet confirmed with OK, loud with '*'", "", {Answer::Ok},
         Join({quietStart, {"Операция прекращена"}, loudStart, {"Операция завершена успешно"}}), "Верно",
         {0x0900, 0x1900, 0x0900, 0x1901}},
        {"quiet fails on the unit: the loud one is never sent", "unit 1900 result 20", {},
         Join({quietStart, {"Ошибка формирования звукового сигнала"}}), "Ошибка", {0x0900, 0x1900}},
        {"quiet refused", "unit 1900 reply 20FE", {}, {"Посылаю команду 1900", "Неверная команда"}, "Ошибка",
         {0x0900, 0x1900}},
        {"Прервать at the quiet signal", "", {Answer::Cancel}, Join({quietStart, {"Операция прекращена"}}), "Ошибка",
         {0x0900, 0x1900, 0x0900}},
        {"loud signal fails", "unit 1901 result 20", {},
         Join({quietStart, {"Операция завершена успешно"}, loudStart, {"Ошибка формирования звукового сигнала"}}),
         "Ошибка", {0x0900, 0x1900, 0x1901}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationBench f;
        f.scenarioText = c.scenario;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.RunAction(TActionId::ActTSound);
        EXPECT_EQ(f.Tail(), c.tail);
        EXPECT_EQ(f.Label(TResultLabel::STSound), c.verdict);
        // Shows what the log cannot: after a failed, refused or aborted quiet signal, 0x1901 was
        // not sent.
        EXPECT_EQ(f.Words(), c.words);
        // OK is enabled here in each case, even when the unit refuses the command, unlike in the
        // keyboard and key fob tests.
        EXPECT_TRUE(f.shell.AbortOkEnabled());
        f.ExpectLeftUsable();
    }
}

TEST_F(ProcedureFixture, SoundAsksForTheLoudSignalInItsSecondPass)
{
    RunAction(TActionId::ActTSound);
    EXPECT_EQ(shell.abortShows, 2);
    EXPECT_EQ(shell.abortTitle, "Проверка звука");
    // abortInfo holds the text shown last, so this is the second pass's request; the quiet one has
    // been replaced by now.
    EXPECT_EQ(shell.abortInfo,
              "Должен быть слышен громкий звуковой сигнал, если это верно, нажмите на клавиатуре УОО клавишу '*'");
}

}  // namespace
