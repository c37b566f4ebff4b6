// The tests that switch or read the stand: sensor loops, relay, telephone line; and the
// line transmit-level adjustment.
#include "ProcedureFixture.h"
#include "StationTimeline.h"

#include "procedures/TestFrame.h"

namespace {

using Answer = ScriptedShell::AbortAnswer;

TEST_F(ProcedureFixture, SensorLoopFaultsAreLoggedBitByBitAndTheSecondPhaseStillRuns)
{
    scenarioText = "unit 1500 result 0x11";
    RunAction(TActionId::ActTSensor);
    EXPECT_EQ(shell.log.front(), "======Проверка шлейфов===================");
    EXPECT_EQ(Tail(), (Lines {"Посылаю команду 1500", "Выполняется команда 15...", "Напряжение шлейфа 1 меньше минимума",
                              "Напряжение шлейфа 1 больше максимума", "Посылаю команду 1501", "Выполняется команда 15...",
                              "Проверка 2.2 кОм завершена успешно"}));
    EXPECT_EQ(Label(TResultLabel::STSensor), "Ошибка");
    EXPECT_EQ(station->State().FErrorCount, 1);
    EXPECT_EQ(shell.abortTitle, "Проверка шлейфов 2.2 кОм");
    ExpectLeftUsable();
}

TEST(Sensor, EndsAsItsTwoPhasesSay)
{
    const struct {
        const char* what;
        const char* scenario;
        std::vector<Answer> answers;
        Lines tail;
        const char* verdict;
        int dialogs;
    } cases[] = {
        {"both phases good", "", {},
         {"Посылаю команду 1500", "Выполняется команда 15...", "Проверка 0 Ом завершена успешно", "Посылаю команду 1501",
          "Выполняется команда 15...", "Проверка 2.2 кОм завершена успешно"}, "Верно", 2},
        {"first start refused: no dialog, the second phase still runs", "unit 1500 reply 4009", {},
         {"Посылаю команду 1500", "Выполняется команда 09...", "Посылаю команду 1501", "Выполняется команда 15...",
          "Проверка 2.2 кОм завершена успешно"}, "Ошибка", 1},
        {"Прервать in the first phase: the second is started, not waited for", "", {Answer::Cancel},
         {"Посылаю команду 1500", "Выполняется команда 15...", "Операция прекращена", "Посылаю команду 1501",
          "Выполняется команда 15..."}, "Ошибка", 1},
        {"loop 4 above maximum at 2.2 kOhm", "unit 1501 result 0x80", {},
         {"Посылаю команду 1500", "Выполняется команда 15...", "Проверка 0 Ом завершена успешно", "Посылаю команду 1501",
          "Выполняется команда 15...", "Напряжение шлейфа 4 больше максимума"}, "Ошибка", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationBench f;
        f.scenarioText = c.scenario;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.RunAction(TActionId::ActTSensor);
        EXPECT_EQ(f.Tail(), c.tail);
        EXPECT_EQ(f.Label(TResultLabel::STSensor), c.verdict);
        EXPECT_EQ(f.shell.abortShows, c.dialogs);
        f.ExpectStandIdle();  // the loops end at 2.2 kOhm
        f.ExpectLeftUsable();
    }
}

// The unit measures what the stand gives it: a station that does not switch the loops
// or the relay-test output fails on the virtual station as on the bench.
TEST(UnitOnStand, MeasuresTheStandAsItIsSwitched)
{
    const struct {
        const char* what;
        std::uint16_t command;
        bool loops0Ohm;
        bool relayTest;
        std::uint32_t result;
    } cases[] = {
        {"0 Ohm phase with the loops at 0 Ohm", 0x1500, true, false, 0x00},
        {"0 Ohm phase with the loops left at 2.2 kOhm: all four above maximum", 0x1500, false, false, 0xF0},
        {"2.2 kOhm phase with the loops at 2.2 kOhm", 0x1501, false, false, 0x00},
        {"2.2 kOhm phase with the loops at 0 Ohm: all four below minimum", 0x1501, true, false, 0x0F},
        {"relay with its test output on", 0x1D00, false, true, 0x00},
        {"relay without its test output", 0x1D00, false, false, 0xF6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationBench f;
        f.Build();
        f.station->GetStand().StandSetLoops0Ohm(c.loops0Ohm);
        f.station->GetStand().StandSetRelayTest(c.relayTest);
        TestFrameSpec frame;
        frame.label = TResultLabel::STGeneric;
        frame.name = "x";
        frame.startCommand = c.command;
        std::uint32_t seen = 0xFFFF;
        frame.judgeDone = [&seen](StationContext&, std::uint32_t status) {
            seen = status & 0xFF;
            return true;
        };
        RunTestFrame(f.station->Context(), frame);
        EXPECT_EQ(seen, c.result);
    }
}

TEST_F(ProcedureFixture, RelayFaultIsLoggedWithItsText)
{
    scenarioText = "unit 1D00 result 0xF6";
    RunAction(TActionId::ActTRelay);
    EXPECT_EQ(shell.log.front(), "======Проверка реле===================");
    EXPECT_EQ(Tail(), (Lines {"Посылаю команду 1D00", "Выполняется команда 1D...", "Ошибка реле"}));
    EXPECT_EQ(Label(TResultLabel::STRelay), "Ошибка");
}

// The relay-test output is on from 750 ms before the start until the end, and off
// again whichever way the test ends; the unit's relay measured it on (its result is 0).
// On the clock: switched on after the unit was told to drop what it ran, 750 ms before
// the start command goes out; switched off after the unit's last word and, for an error
// of the station's own class, after its message box; the actions come back 750 ms later.
TEST(Relay, TestOutputOnForTheWholeTestAndOffAfterEveryEnd)
{
    const struct {
        const char* what;
        const char* scenario;
        std::vector<Answer> answers;
        const char* verdict;
        const char* message;
        int failAtPump = 0;  // an error of another class at this pump point
    } cases[] = {
        {"healthy", "", {}, "Верно", nullptr},
        {"Прервать", "", {Answer::Cancel}, "Ошибка", nullptr},
        {"start refused", "unit 1D00 reply 4000", {}, "Ошибка", nullptr},
        {"the unit stops answering after the start", "fault silent always on 1D00", {}, "Ошибка", "Нет ответа от УОО"},
        // Not the test's to handle: it passes on to the program's own handler, which shows it.
        {"an error of another class while polling", "", {}, "", "Сбой окна.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimedBench f;
        f.scenarioText = c.scenario;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.shell.failAtPump = c.failAtPump;
        f.BuildQuiet();
        f.sim->stand.SetRecording(true);
        f.sim->stand.SetRecordLimit(1'000'000);
        const std::int64_t startNs = f.sim->clock.NowNs();
        f.RunAction(TActionId::ActTRelay);
        EXPECT_EQ(f.Label(TResultLabel::STRelay), c.verdict);
        if (c.message) {
            ASSERT_EQ(f.shell.messages.size(), 1u);
            EXPECT_EQ(f.shell.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(f.shell.messages.empty());
        }
        // Exactly one switching on and one switching off of the relay-test output.
        int on = 0;
        int off = 0;
        std::uint8_t data = 0x01;
        for (const auto& a : f.sim->stand.Accesses()) {
            if (!a.write || a.port != 0x378)
                continue;
            on += !(data & 0x08) && (a.value & 0x08);
            off += (data & 0x08) && !(a.value & 0x08);
            data = a.value;
        }
        EXPECT_EQ(on, 1);
        EXPECT_EQ(off, 1);
        f.ExpectStandIdle();
        EXPECT_GE(f.sim->clock.NowNs() - startNs, 1'500'000'000) << "750 ms after each switching";
        f.ExpectLeftUsable();

        const Timeline& t = f.Events();
        const auto [switchedOn, switchedOff] = f.SwitchedOnceEach(0x08);
        ASSERT_NE(switchedOn, Timeline::npos);
        EXPECT_LT(f.Arrival(0x0900), t.At(switchedOn)) << "the unit is stopped first";
        const std::size_t start = t.Find("log: Посылаю команду 1D00");
        ASSERT_NE(start, Timeline::npos);
        EXPECT_GT(start, switchedOn);
        EXPECT_EQ(t.MsBetween(switchedOn, start), 750.0);
        EXPECT_GT(t.At(switchedOff), f.LastArrival()) << "on while the unit works its relay";
        const std::size_t message = t.Find(std::string("message: ") + (c.message ? c.message : ""));
        if (c.message) {
            ASSERT_NE(message, Timeline::npos);
            // The frame's own error box comes first; another error's box is the program's.
            if (c.failAtPump)
                EXPECT_GT(message, switchedOff);
            else
                EXPECT_LT(message, switchedOff);
        }
        const std::size_t actionsBack = t.Last("actions on");
        ASSERT_NE(actionsBack, Timeline::npos);
        EXPECT_GT(actionsBack, switchedOff);
        EXPECT_EQ(t.MsBetween(switchedOff, actionsBack), 750.0);
    }
}

TEST(TelephoneLine, FiveFullChangesOfTheRelayPassTheSecondPhase)
{
    const Lines voltage = {"Посылаю команду 2500", "Выполняется команда 25..."};
    const Lines relay = {"Посылаю команду 4100", "Выполняется команда 41..."};
    const Lines noChange = Join({voltage, relay, {"Операция прекращена", "нет изменения уровня"}});
    const struct {
        const char* what;
        const char* scenario;
        std::vector<Answer> answers;
        Lines tail;
        const char* verdict;
    } cases[] = {
        {"healthy relay", "", {}, Join({voltage, relay, {"Операция завершена успешно"}}), "Верно"},
        {"a level high from the start is the first rise", "stand relay start high falls 5", {},
         Join({voltage, relay, {"Операция завершена успешно"}}), "Верно"},
        {"relay stays low", "stand relay stuck low", {}, noChange, "Ошибка"},
        {"relay rises and never falls", "stand relay rises 1", {}, noChange, "Ошибка"},
        {"four changes, then silence", "stand relay falls 4", {}, noChange, "Ошибка"},
        {"a slow relay, 2.4 s per level", "stand relay high 2.4s low 2.4s", {},
         Join({voltage, relay, {"Операция завершена успешно"}}), "Верно"},
        {"a relay slower than the countdown, 2.6 s per level", "stand relay high 2.6s low 2.6s", {}, noChange,
         "Ошибка"},
        {"line voltage not detected: no relay phase", "unit 2500 result 15", {},
         Join({voltage, {"Линейное напряжение не обнаруживается"}}), "Ошибка"},
        {"Прервать in the first phase", "", {Answer::Cancel}, Join({voltage, {"Операция прекращена"}}), "Ошибка"},
        {"Прервать in the relay phase", "unit 2500 time 0", {Answer::Wait, Answer::Cancel},
         Join({voltage, relay, {"Операция прекращена"}}), "Ошибка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationBench f;
        f.scenarioText = c.scenario;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.RunAction(TActionId::ActTLine);
        EXPECT_EQ(f.Tail(), c.tail);
        EXPECT_EQ(f.Label(TResultLabel::STLine), c.verdict);
        EXPECT_TRUE(f.shell.messages.empty());
        // The relay operation never outlives the test.
        EXPECT_EQ(f.sim->unit.RunningCommand(), 0);
        f.ExpectLeftUsable();
    }
}

// Each level is given 50 turns of the loop, 50 ms apart, the one that gives up included;
// the dialog's answer is looked for once per turn. A level already high counts as the
// first rise at the first turn, and the countdown starts again from there.
TEST(TelephoneLine, ALevelThatNeverChangesIsGivenFiftyTurnsOf50Ms)
{
    const struct {
        const char* scenario;
        std::size_t turns;
    } cases[] = {
        {"stand relay stuck low", 50},
        {"stand relay stuck high", 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        TimedBench f;
        f.scenarioText = c.scenario;
        f.BuildQuiet();
        f.RunAction(TActionId::ActTLine);
        EXPECT_EQ(f.Label(TResultLabel::STLine), "Ошибка");
        const Timeline& t = f.Events();
        const std::size_t phase = t.Find("info: Проверка телефонного реле.");
        ASSERT_NE(phase, Timeline::npos);
        // The turns' pumps, up to the abort that gives up (its exchange pumps too).
        const std::int64_t givenUp = f.Arrival(0x0900, 1);
        std::vector<std::size_t> turns;
        for (std::size_t i = t.Find("pump", phase); i != Timeline::npos && t.At(i) < givenUp; i = t.Find("pump", i + 1))
            turns.push_back(i);
        ASSERT_EQ(turns.size(), c.turns);
        for (std::size_t k = 1; k < turns.size(); ++k)
            EXPECT_EQ(t.MsBetween(turns[k - 1], turns[k]), 50.0) << k;
        EXPECT_EQ(f.Tail().back(), "нет изменения уровня");
    }
}

TEST_F(ProcedureFixture, TelephoneLineRefusedStartIsAWrongReply)
{
    scenarioText = "unit 4100 reply 4009";
    RunAction(TActionId::ActTLine);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "Неправильный ответ УОО");
    EXPECT_EQ(Label(TResultLabel::STLine), "Ошибка");
    EXPECT_EQ(station->State().FErrorCount, 1);
    ExpectLeftUsable();
}

// The adjustment gives no verdict: whatever happens, no label changes and no failure
// is counted.
TEST(LineAdjust, TouchesNoLabelAndNoCount)
{
    const Lines started = {"Посылаю команду 2900", "Выполняется команда 29..."};
    const struct {
        const char* what;
        const char* scenario;
        std::vector<Answer> answers;
        Lines tail;
        const char* message;
    } cases[] = {
        {"the unit ends the generation", "", {}, started, nullptr},
        {"the operator's Прервать", "", {Answer::Cancel}, {started[0], started[1], "Операция прекращена"}, nullptr},
        {"the unit ends with a code", "unit 2900 result 17", {}, {started[0], started[1], "Ошибка передачи по сети"}, nullptr},
        {"start answered with another code", "unit 2900 reply 402A", {}, {started[0], "Выполняется команда 2A..."},
         "Неправильный ответ УОО"},
        {"quiet abort refused", "unit 0900 reply 0000", {}, {}, "Не могу прервать операцию УОО"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StationBench f;
        f.scenarioText = c.scenario;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.Build();
        for (auto& label : f.shell.results)
            label = "как было";
        f.station->State().FErrorCount = 3;
        f.RunAction(TActionId::ActLineAdjust);
        EXPECT_EQ(f.shell.log.front(), "======Настройка уровня передачи в линию===================");
        EXPECT_EQ(f.Tail(), c.tail);
        for (const auto& label : f.shell.results)
            EXPECT_EQ(label, "как было");
        EXPECT_EQ(f.station->State().FErrorCount, 3);
        EXPECT_EQ(f.shell.messages.size(), c.message ? 1u : 0u);
        if (c.message && !f.shell.messages.empty()) {
            EXPECT_EQ(f.shell.messages[0].text, c.message);
        }
        f.ExpectLeftUsable();
    }
}

}  // namespace
