// The power-supply test in both revisions against the virtual station: the unit, its
// supply switched by the scenario's operator, the load relay and the network controller
// that tells the station whether the unit's supply is on.
#include "ProcedureFixture.h"
#include "StationTimeline.h"

namespace {

using Answer = ScriptedShell::AbortAnswer;

const std::string kBanner = "======Проверка источника питания===================";
const std::string kMeasurePrompt =
    "Включено реле 'Нагрузка 12В'. \nИзмерьте напряжения на клемме '12В', оно должно быть в пределах 11-12.5 В."
    "Измерьте напряжения в контрольной точке КТ1, оно должно быть в пределах 4.4-4.6 В.";
const std::string kSwitchOff = "Включите внешний блок питания, установите напряжение на нем 3В и выключите питание УОО";
const std::string kSwitchOn = "\nДождавшись звукового сигнала, включите питание УОО";

struct PowerFixture : ::testing::Test, StationBench {
    void Build(bool rev5, const std::string& scenario = "")
    {
        shell.settings.RbRev5 = rev5;
        shell.settings.RbRev6 = !rev5;
        scenarioText = scenario;
        StationBench::Build();
        sim->stand.SetRecording(true);
        sim->stand.ClearAccesses();
    }

    // The load relay's switchings, read from the stand's writes: true for on.
    std::vector<bool> LoadRelay() const
    {
        std::vector<bool> switched;
        bool on = false;
        for (const auto& a : sim->stand.Accesses()) {
            if (!a.write || a.port != 0x378)
                continue;
            const bool now = (a.value & 0x20) != 0;
            if (now != on)
                switched.push_back(now);
            on = now;
        }
        return switched;
    }

};

TEST_F(PowerFixture, Revision5FollowsTheOperatorSwitchingTheSupplyOffAndOn)
{
    Build(true);
    station->Execute(TActionId::ActTPower);
    EXPECT_EQ(shell.log, (Lines {kBanner, "Посылаю команду 3900", "Выполняется команда 39..."}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STPower), "Верно");
    EXPECT_EQ(station->State().FErrorCount, 0);
    EXPECT_EQ(shell.abortOkCaptions, (Lines {"Верно", "OK"}));
    EXPECT_EQ(shell.abortInfos, (Lines {kMeasurePrompt, kSwitchOff, kSwitchOn}));
    EXPECT_EQ(shell.abortTitle, "Проверка источника питания");
    EXPECT_EQ(Words(), (std::vector<std::uint16_t> {0x0900, 0x3900}));
    // On for the measurement, off before the unit's check, off again at the end.
    EXPECT_EQ(LoadRelay(), (std::vector<bool> {true, false}));
    EXPECT_TRUE(shell.messages.empty());
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerFixture, Revision5EndsAsTheUnitAndTheOperatorSay)
{
    const struct {
        const char* what;
        const char* scenario;
        bool noQuestion;
        std::vector<Answer> answers;
        Lines tail;  // after the banner
        const char* message;
        const char* verdict;
        Lines infos;
    } cases[] = {
        {"no question asked", "", true, {}, {"Посылаю команду 3900", "Выполняется команда 39..."}, nullptr, "Верно",
         {kSwitchOff, kSwitchOn}},
        {"measurement refused", "", false, {Answer::Cancel}, {"Операция прервана"}, nullptr, "Ошибка", {kMeasurePrompt}},
        {"flag missing in the reply", "unit 3900 reply 4039", true, {}, {"Посылаю команду 3900", "Выполняется команда 39..."},
         "Неправильный ответ УОО", "Ошибка", {}},
        {"done at once", "unit 3900 time 0", true, {},
         {"Посылаю команду 3900", "Выполняется команда 39...", "Наличие питания не обнаруживается"}, nullptr, "Ошибка", {}},
        {"flag still set at the end", "unit 3900 keep-flag", true, {},
         {"Посылаю команду 3900", "Выполняется команда 39...", "Выключение питания не обнаруживается"}, nullptr, "Ошибка",
         {kSwitchOff, kSwitchOn}},
        {"result code at the end", "unit 3900 result 247", true, {},
         {"Посылаю команду 3900", "Выполняется команда 39...", "Ошибка измерения при автономном питании"}, nullptr,
         "Ошибка", {kSwitchOff, kSwitchOn}},
        {"supply never switched off: the operator aborts", "network supply never", true,
         {Answer::Wait, Answer::Wait, Answer::Wait, Answer::Cancel},
         {"Посылаю команду 3900", "Выполняется команда 39...", "Операция прервана"}, nullptr, "Ошибка", {kSwitchOff}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shell = ScriptedShell {};
        shell.settings.CBNoQuestion = c.noQuestion;
        shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        Build(true, c.scenario);
        station->Execute(TActionId::ActTPower);
        Lines expected {kBanner};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(shell.log, expected);
        EXPECT_EQ(shell.ResultText(TResultLabel::STPower), c.verdict);
        EXPECT_EQ(station->State().FErrorCount, std::string(c.verdict) == "Верно" ? 0 : 1);
        EXPECT_EQ(shell.abortInfos, c.infos);
        if (c.message) {
            ASSERT_EQ(shell.messages.size(), 1u);
            EXPECT_EQ(shell.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(shell.messages.empty());
        }
        // Every end, the early ones included, leaves the actions enabled: a check-all
        // sequence goes on with its next test.
        ExpectLeftIdleAndUsable();
    }
}

TEST_F(PowerFixture, Revision5WaitsForTheSupplyToComeBackUntilTheOperatorAborts)
{
    shell.settings.CBNoQuestion = true;
    Build(true, "network supply on-after never");
    // Some 40 pumps while the supply is still on, then the second wait.
    shell.abortAnswers.assign(200, Answer::Wait);
    shell.abortAnswers.push_back(Answer::Cancel);
    station->Execute(TActionId::ActTPower);
    EXPECT_EQ(shell.log.back(), "Операция прервана");
    EXPECT_EQ(shell.abortInfos, (Lines {kSwitchOff, kSwitchOn}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STPower), "Ошибка");
    EXPECT_EQ(station->State().FErrorCount, 1);
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerFixture, Revision6RunsBothChecksUnderTheLoad)
{
    Build(false);
    station->Execute(TActionId::ActTPower);
    EXPECT_EQ(shell.log, (Lines {kBanner, "Посылаю команду 4500", "Выполняется команда 45...",
                                 "Операция завершена успешно", "Посылаю команду 4501", "Выполняется команда 45...",
                                 "Операция завершена успешно"}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STPower), "Верно");
    EXPECT_EQ(shell.abortInfos, (Lines {"\nПроверяю напряжение 11,4В... ", "\nПроверяю напряжение 12,0В... "}));
    EXPECT_EQ(shell.abortTitle, "Проверка напряжений питания");
    EXPECT_EQ(shell.abortShows, 2);
    EXPECT_TRUE(shell.abortOkCaptions.empty());
    EXPECT_EQ(LoadRelay(), (std::vector<bool> {true, false}));
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerFixture, Revision6AbortInTheFirstCheckStillRunsTheSecond)
{
    Build(false);
    // The start's exchange lets the window in once: the operator aborts there.
    shell.abortAnswers = {Answer::Cancel};
    station->Execute(TActionId::ActTPower);
    EXPECT_EQ(shell.log, (Lines {kBanner, "Посылаю команду 4500", "Выполняется команда 45...", "Операция прекращена",
                                 "Посылаю команду 4501", "Выполняется команда 45...", "Операция завершена успешно"}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STPower), "Ошибка");
    EXPECT_EQ(station->State().FErrorCount, 1);
    EXPECT_EQ(Words(), (std::vector<std::uint16_t> {0x0900, 0x4500, 0x0900, 0x4501}));
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerFixture, Revision6FailsOnTheUnitsResultOrARefusedStart)
{
    const struct {
        const char* scenario;
        Lines tail;
    } cases[] = {
        {"unit 4500 result 39",
         {"Посылаю команду 4500", "Выполняется команда 45...", "Напряжение меньше нормы", "Посылаю команду 4501",
          "Выполняется команда 45...", "Операция завершена успешно"}},
        {"unit 4501 reply 20FE",
         {"Посылаю команду 4500", "Выполняется команда 45...", "Операция завершена успешно", "Посылаю команду 4501",
          "Неверная команда"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        shell = ScriptedShell {};
        Build(false, c.scenario);
        station->Execute(TActionId::ActTPower);
        Lines expected {kBanner};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(shell.log, expected);
        EXPECT_EQ(shell.ResultText(TResultLabel::STPower), "Ошибка");
        EXPECT_EQ(station->State().FErrorCount, 1);
        ExpectLeftIdleAndUsable();
    }
}

TEST_F(PowerFixture, WithoutARevisionNothingIsCheckedAndTheTestFails)
{
    Build(false);
    shell.settings.RbRev6 = false;
    station->Execute(TActionId::ActTPower);
    EXPECT_EQ(shell.log, (Lines {kBanner, "Не выбран тип PN410R в параметрах: проверка не выполнена"}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STPower), "Ошибка");
    EXPECT_EQ(station->State().FErrorCount, 1);
    EXPECT_EQ(LoadRelay(), (std::vector<bool> {true, false}));
    EXPECT_EQ(Words(), (std::vector<std::uint16_t> {0x0900}));
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerFixture, AnErrorSwitchesTheLoadOffBeforeItsMessage)
{
    Build(false, "unit 0900 reply 0000");
    station->Execute(TActionId::ActTPower);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "Не могу прервать операцию УОО");
    EXPECT_EQ(shell.ResultText(TResultLabel::STPower), "Ошибка");
    EXPECT_EQ(station->State().FErrorCount, 1);
    ExpectLeftIdleAndUsable();
}

// The load relay and the waits on the clock. Revision 5: on 750 ms before the measurement
// prompt and on while it shows; off once the operator has measured, 750 ms before 3900
// goes out; the controller probed 50 ms after each look at the dialog. Revision 6: on
// 750 ms before the first check and until after the unit's last word. Either way the
// actions come back 750 ms after the relay's last switching off.
TEST(PowerSupply, LoadRelayAndWaitsAroundTheUnitsWords)
{
    for (const bool rev5 : {true, false}) {
        SCOPED_TRACE(rev5 ? "revision 5" : "revision 6");
        TimedBench f;
        f.shell.settings.RbRev5 = rev5;
        f.shell.settings.RbRev6 = !rev5;
        f.BuildQuiet();
        f.RunAction(TActionId::ActTPower);
        EXPECT_EQ(f.Label(TResultLabel::STPower), "Верно");

        const Timeline& t = f.Events();
        const auto [on, off] = f.SwitchedOnceEach(0x20);
        ASSERT_NE(on, Timeline::npos);
        EXPECT_LT(f.Arrival(0x0900), t.At(on)) << "the unit is stopped first";
        if (rev5) {
            const std::size_t prompt = t.Find("modal");
            ASSERT_NE(prompt, Timeline::npos);
            EXPECT_EQ(t.MsBetween(on, prompt), 750.0);
            EXPECT_LT(prompt, off) << "on while the operator measures";
            const std::size_t check = t.Find("log: Посылаю команду 3900");
            ASSERT_NE(check, Timeline::npos);
            EXPECT_EQ(t.MsBetween(off, check), 750.0);
            EXPECT_GT(f.Arrival(0x3900), t.At(off));
            // Each look at the dialog in the supply waits, then 50 ms to the next probe.
            const auto pumps = t.FindAll("pump");
            ASSERT_GE(pumps.size(), 10u);
            for (const std::size_t pump : pumps)
                EXPECT_EQ(t.MsBetween(pump, t.Find("write", pump)), 50.0);
        } else {
            const std::size_t first = t.Find("log: Посылаю команду 4500");
            ASSERT_NE(first, Timeline::npos);
            EXPECT_EQ(t.MsBetween(on, first), 750.0);
            EXPECT_EQ(t.MsBetween(on, t.Find("show")), 750.0);
            EXPECT_GT(t.At(off), f.LastArrival()) << "both checks under the load";
        }
        const std::size_t actionsBack = t.Last("actions on");
        ASSERT_NE(actionsBack, Timeline::npos);
        EXPECT_EQ(t.MsBetween(t.LastWriteBefore(actionsBack, f.DataPort()), actionsBack), 750.0);
    }
}

// The supply waits take two probes in a row to end: one lost answer while the supply is
// still on does not end the first, one answer while it is still off does not end the
// second. Either would otherwise find the unit's check still running and fail it.
TEST(PowerSupply, OneProbeAloneEndsNeitherSupplyWait)
{
    const struct {
        const char* what;
        const std::string& prompt;  // the showing at which the line is disturbed
        bool replyHigh;             // high: no answer; low: an answer where there is none
        std::int64_t forNs;
    } cases[] = {
        // Both attempts of one probe, not the next probe.
        {"one probe unanswered while the supply is on", kSwitchOff, true, 150'000'000},
        // The first probe only.
        {"one probe answered while the supply is off", kSwitchOn, false, 10'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimedBench f;
        f.shell.settings.RbRev5 = true;
        f.shell.settings.CBNoQuestion = true;
        f.shell.onShow = [&f, &c] {
            if (f.shell.abortInfo == c.prompt)
                f.port->HoldReply(c.replyHigh, c.forNs);
        };
        f.BuildQuiet();
        f.RunAction(TActionId::ActTPower);
        EXPECT_EQ(f.shell.log, (Lines {kBanner, "Посылаю команду 3900", "Выполняется команда 39..."}));
        EXPECT_EQ(f.shell.abortInfos, (Lines {kSwitchOff, kSwitchOn}));
        EXPECT_EQ(f.Label(TResultLabel::STPower), "Верно");
    }
}

// Whichever way the test ends, the load relay ends off: off 750 ms before an error's
// message box (the test's own, or the program's for an error of another class), and 750
// ms before the actions come back, except after the early ends of revision 5, which give
// the actions back at once. Those end in their own order: where the operator stopped the
// test, the verdict shows before the log says so, and the relay, on while he measured, goes
// off only after that line; where the unit's check ended at once, the log says why first.
TEST(PowerSupply, EveryWayOutLeavesTheLoadOff)
{
    const struct {
        const char* what;
        bool rev5;
        bool prompt;  // revision 5 asks for the measurement
        const char* scenario;
        std::vector<Answer> answers;
        const char* verdict;
        const char* message;
        Lines earlyEnd = {};  // an early end: its last steps, up to the actions given back
        int failAtPump = 0;
        bool stationError = false;
    } cases[] = {
        {"revision 6 passed", false, false, "", {}, "Верно", nullptr},
        {"revision 6 failed by the unit", false, false, "unit 4500 result 39", {}, "Ошибка", nullptr},
        {"revision 5 passed", true, true, "", {}, "Верно", nullptr},
        {"measurement refused", true, true, "", {Answer::Cancel}, "Ошибка", nullptr,
         {"label: Ошибка", "log: Операция прервана", "relay off", "actions on"}},
        {"the unit's check done at once", true, false, "unit 3900 time 0", {}, "Ошибка", nullptr,
         {"log: Наличие питания не обнаруживается", "label: Ошибка", "actions on"}},
        {"aborted in the supply wait", true, false, "network supply never", {Answer::Wait, Answer::Cancel}, "Ошибка",
         nullptr, {"hide", "label: Ошибка", "log: Операция прервана", "actions on"}},
        {"a wrong reply to 3900", true, false, "unit 3900 reply 4039", {}, "Ошибка", "Неправильный ответ УОО"},
        {"the unit stops answering under the load", false, false, "fault silent always on 4500", {}, "Ошибка",
         "Нет ответа от УОО"},
        {"an error of the station's class under the load", false, false, "", {}, "Ошибка", "Сбой в канале связи.",
         {}, 1, true},
        {"an error of another class under the load", false, false, "", {}, "", "Сбой окна.", {}, 1},
        {"an error of another class in the supply wait", true, false, "", {}, "", "Сбой окна.", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimedBench f;
        f.scenarioText = c.scenario;
        f.shell.settings.RbRev5 = c.rev5;
        f.shell.settings.RbRev6 = !c.rev5;
        f.shell.settings.CBNoQuestion = !c.prompt;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.shell.failAtPump = c.failAtPump;
        f.shell.failWithStationError = c.stationError;
        f.BuildQuiet();
        f.RunAction(TActionId::ActTPower);
        EXPECT_EQ(f.Label(TResultLabel::STPower), c.verdict);
        f.ExpectLeftIdleAndUsable();

        const Timeline& t = f.Events();
        const auto [on, off] = f.SwitchedOnceEach(0x20);
        ASSERT_NE(on, Timeline::npos);
        if (c.message) {
            const std::size_t box = t.Find(std::string("message: ") + c.message);
            ASSERT_NE(box, Timeline::npos);
            EXPECT_GT(box, off);
            EXPECT_EQ(t.MsBetween(t.LastWriteBefore(box, f.DataPort()), box), 750.0);
        } else {
            EXPECT_TRUE(f.shell.messages.empty());
        }
        const std::size_t actionsBack = t.Last("actions on");
        ASSERT_NE(actionsBack, Timeline::npos);
        if (!c.earlyEnd.empty()) {
            // The early end's steps in their order, and at once the actions: no wait between.
            ASSERT_EQ(actionsBack + 1, t.Entries().size());
            ASSERT_GE(t.Entries().size(), c.earlyEnd.size());
            const std::size_t first = t.Entries().size() - c.earlyEnd.size();
            Lines steps;
            for (std::size_t i = first; i < t.Entries().size(); ++i) {
                const TimelineEntry& e = t[i];
                const bool relaySwitchedOff = e.what == "write" && (e.before & 0x20) != 0 && (e.after & 0x20) == 0;
                steps.push_back(relaySwitchedOff ? "relay off" : e.what);
            }
            EXPECT_EQ(steps, c.earlyEnd);
            EXPECT_EQ(t.MsBetween(first + 1, actionsBack), 0.0);
        } else {
            EXPECT_EQ(t.MsBetween(t.LastWriteBefore(actionsBack, f.DataPort()), actionsBack), 750.0);
        }
    }
}

}  // namespace
