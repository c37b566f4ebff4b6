// The power-line link test and the two power-line adjustments against the virtual
// station's network controller, power line and unit: logs, labels, what went onto the
// line, the attenuation, and the stand's outputs left idle on every way out.
#include "ProcedureFixture.h"
#include "StationTimeline.h"
#include "procedures/PowerLineTransmission.h"

namespace {

using Answer = ScriptedShell::AbortAnswer;

const std::string kLinkBanner = "======Проверка связи по сети питания===================";

struct PowerLineFixture : ::testing::Test, StationBench {
    void Build(const std::string& scenario = "")
    {
        scenarioText = scenario;
        StationBench::Build();
        sim->powerLine.SetRecording(true);
        sim->stand.SetRecording(true);
        sim->stand.ClearAccesses();
    }

    // How many times the attenuation went in, read from the stand's writes.
    int AttenuationSwitchedIn() const
    {
        int count = 0;
        std::uint8_t data = 0x01;  // idle, as the records begin
        for (const auto& a : sim->stand.Accesses()) {
            if (!a.write || a.port != 0x378)
                continue;
            if (!(data & 0x10) && (a.value & 0x10))
                ++count;
            data = a.value;
        }
        return count;
    }

    std::vector<std::uint16_t> WordsOnLine() const
    {
        std::vector<std::uint16_t> words;
        for (const auto& w : sim->powerLine.Words())
            words.push_back(w.word);
        return words;
    }

};

TEST_F(PowerLineFixture, HealthyUnitAnswersAllFiftyRequestsThe30LastThroughTheAttenuation)
{
    Build();
    station->Execute(TActionId::ActTNet);
    EXPECT_EQ(shell.log, (Lines {kLinkBanner, "Версия сетевого контроллера 23", "Сетевой контроллер настроен",
                                 "Включаю ослабление", "Всего послано 50 пакетов", "Зафиксировано 0 ошибок",
                                 "Операция завершена успешно"}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STNet), "Верно");
    EXPECT_EQ(station->State().FErrorCount, 0);
    EXPECT_EQ(shell.abortTitle, "Проверка связи по сети питания");
    EXPECT_EQ(shell.abortInfos.front(), "\nВыполняется операция...");
    EXPECT_EQ(shell.abortInfo, "\nПослано пакетов: 50\nОшибок: 0");
    const auto words = sim->powerLine.Words();
    ASSERT_EQ(words.size(), 50u);
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].word, 0x0100);
        EXPECT_EQ(words[i].attenuated, i >= 20) << i;
    }
    EXPECT_EQ(AttenuationSwitchedIn(), 1);
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerLineFixture, TenLostAnswersStillPassElevenFail)
{
    const struct {
        const char* scenario;
        int errors;
        const char* verdict;
    } cases[] = {
        {"network lose after 40", 10, "Верно"},
        {"network lose after 39", 11, "Ошибка"},
        {"network lose every 5", 10, "Верно"},
        {"network lose share 22%", 11, "Ошибка"},
        {"network attenuation 100%", 30, "Ошибка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        shell = ScriptedShell {};
        Build(c.scenario);
        station->Execute(TActionId::ActTNet);
        ASSERT_GE(shell.log.size(), 6u);
        EXPECT_EQ(shell.log[4], "Всего послано 50 пакетов");
        EXPECT_EQ(shell.log[5], "Зафиксировано " + std::to_string(c.errors) + " ошибок");
        EXPECT_EQ(shell.ResultText(TResultLabel::STNet), c.verdict);
        const bool passed = std::string(c.verdict) == "Верно";
        EXPECT_EQ(station->State().FErrorCount, passed ? 0 : 1);
        // The success line comes with a pass only.
        EXPECT_EQ(Lines(shell.log.begin() + 6, shell.log.end()), passed ? Lines {"Операция завершена успешно"} : Lines {});
        ExpectLeftIdleAndUsable();
    }
}

TEST_F(PowerLineFixture, TheDialogShowsTheCountBeforeThisPacketsLoss)
{
    Build("network lose every 2");
    station->Execute(TActionId::ActTNet);
    ASSERT_EQ(shell.abortInfos.size(), 51u);
    EXPECT_EQ(shell.abortInfos[1], "\nПослано пакетов: 1\nОшибок: 0");
    EXPECT_EQ(shell.abortInfos[2], "\nПослано пакетов: 2\nОшибок: 0");
    EXPECT_EQ(shell.abortInfos[3], "\nПослано пакетов: 3\nОшибок: 1");
    EXPECT_EQ(shell.abortInfos[50], "\nПослано пакетов: 50\nОшибок: 24");
}

TEST_F(PowerLineFixture, AnAbortAfterPacketSevenStopsTheUnitAndFails)
{
    Build();
    // One pump per answered packet, between its status polls.
    shell.abortAnswers.assign(6, Answer::Wait);
    shell.abortAnswers.push_back(Answer::Cancel);
    station->Execute(TActionId::ActTNet);
    EXPECT_EQ(shell.log, (Lines {kLinkBanner, "Версия сетевого контроллера 23", "Сетевой контроллер настроен",
                                 "Операция прекращена", "Всего послано 7 пакетов", "Зафиксировано 0 ошибок"}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STNet), "Ошибка");
    EXPECT_EQ(station->State().FErrorCount, 1);
    EXPECT_EQ(WordsOnLine().size(), 7u);
    EXPECT_EQ(AttenuationSwitchedIn(), 0);
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerLineFixture, ASilentControllerEndsTheTestWithItsMessage)
{
    Build("network silent");
    station->Execute(TActionId::ActTNet);
    EXPECT_EQ(shell.log, (Lines {kLinkBanner}));
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0], (ScriptedShell::Message {"Ошибка чтения версии сетевого контроллера", "Ошибка",
                                                           TMsgIcon::Error, TMsgButtons::Ok}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STNet), "Ошибка");
    EXPECT_EQ(station->State().FErrorCount, 1);
    EXPECT_EQ(shell.abortShows, 0);
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerLineFixture, ReceptionStreamCountsRoundThroughTheAttenuationUntilTheAbort)
{
    for (const bool reduce : {true, false}) {
        SCOPED_TRACE(reduce);
        shell = ScriptedShell {};
        shell.settings.CBNetReduce = reduce;
        Build();
        // One pump per word; the abort comes while 55 02 goes out for the second time.
        shell.abortAnswers.assign(2 + 258, Answer::Wait);
        shell.abortAnswers.push_back(Answer::Cancel);
        station->Execute(TActionId::ActRXPNet);

        std::vector<std::uint16_t> expected {0x5500, 0x5500};
        for (int i = 0; i < 256 + 3; ++i)
            expected.push_back(static_cast<std::uint16_t>(0x5500 + i % 256));
        EXPECT_EQ(WordsOnLine(), expected);
        for (const auto& w : sim->powerLine.Words())
            EXPECT_EQ(w.attenuated, reduce);
        EXPECT_EQ(shell.log, (Lines {"======Настройка приема по сети===================", "Версия сетевого контроллера 23",
                                     "Сетевой контроллер настроен", "Операция прекращена"}));
        EXPECT_EQ(shell.abortTitle, "Настройка приема по сети");
        EXPECT_EQ(shell.abortInfo, "\nНастройте приемный фильтр по максимуму принимаемого сигнала");
        // The attenuation goes in before the controller's first frame.
        const auto accesses = sim->stand.Accesses();
        std::size_t firstPulse = accesses.size();
        std::size_t attenuationIn = accesses.size();
        for (std::size_t i = 0; i < accesses.size(); ++i) {
            if (accesses[i].write && accesses[i].port == 0x37A && (accesses[i].value & 1) && firstPulse == accesses.size())
                firstPulse = i;
            if (accesses[i].write && accesses[i].port == 0x378 && (accesses[i].value & 0x10) &&
                attenuationIn == accesses.size())
                attenuationIn = i;
        }
        if (reduce) {
            EXPECT_LT(attenuationIn, firstPulse);
        }
        EXPECT_EQ(AttenuationSwitchedIn(), reduce ? 1 : 0);
        for (const TResultLabel label : {TResultLabel::STNet, TResultLabel::STPower})
            EXPECT_EQ(shell.ResultText(label), "");
        EXPECT_EQ(station->State().FErrorCount, 0);
        ExpectLeftIdleAndUsable();
    }
}

TEST(TransmissionLink, ThreeInARowChangeTheStateAndNothingElseDoes)
{
    const struct {
        const char* what;
        std::vector<bool> answers;
        Lines log;
    } cases[] = {
        {"answered three times", {true, true, true}, {"Связь с УОО установлена"}},
        {"answered, lost, answered, answered", {true, false, true, true}, {}},
        {"up, then three losses", {true, true, true, false, false, false}, {"Связь с УОО установлена", "Связь с УОО потеряна"}},
        {"up, two losses and an answer", {true, true, true, false, false, true, false, false},
         {"Связь с УОО установлена"}},
        {"never answered", std::vector<bool>(20, false), {}},
        {"always answered", std::vector<bool>(20, true), {"Связь с УОО установлена"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransmissionLink link;
        Lines log;
        for (const bool answered : c.answers)
            if (const auto line = link.Request(answered))
                log.push_back(*line);
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(PowerLineFixture, TransmissionLogsTheLinkComingAndGoingUntilTheAbort)
{
    // Five answers, then none: up after the third, down after the eighth request.
    Build("network lose after 5");
    // One pump per answered request, thirty per lost one.
    shell.abortAnswers.assign(5 + 3 * 30 + 2, Answer::Wait);
    shell.abortAnswers.push_back(Answer::Cancel);
    station->Execute(TActionId::ActTRPNet);
    EXPECT_EQ(shell.log, (Lines {"======Настройка передачи по сети===================", "Версия сетевого контроллера 23",
                                 "Сетевой контроллер настроен", "Связь с УОО установлена", "Связь с УОО потеряна",
                                 "Операция прекращена"}));
    EXPECT_EQ(shell.abortTitle, "Настройка передачи в сеть");
    EXPECT_EQ(shell.abortInfo, "\nПроисходит передача в сеть");
    EXPECT_EQ(WordsOnLine().size(), 9u);
    EXPECT_EQ(station->State().FErrorCount, 0);
    ExpectLeftIdleAndUsable();
}

TEST_F(PowerLineFixture, AnAdjustmentShowsAnErrorWithoutLabelOrCount)
{
    for (const TActionId action : {TActionId::ActRXPNet, TActionId::ActTRPNet}) {
        shell = ScriptedShell {};
        shell.settings.CBNetReduce = true;
        Build("network no-ack configuration");
        station->Execute(action);
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].text, "Ошибка записи конфигурации в сетевой контроллер");
        EXPECT_EQ(station->State().FErrorCount, 0);
        ExpectLeftIdleAndUsable();
    }
}

// The link test's waits on the clock, and its words to the unit: none, as it needs no
// start command. 750 ms from the controller set up to the attenuation switched out; 50 ms
// from each packet to the next, and at the twentieth to the attenuation switched in,
// then 500 ms more; at the end the actions back, the attenuation out and 750 ms.
TEST(PowerLineLink, WaitsOnTheClockAndNoWordToTheUnit)
{
    TimedBench f;
    f.BuildQuiet();
    f.RunAction(TActionId::ActTNet);
    EXPECT_EQ(f.Label(TResultLabel::STNet), "Верно");
    EXPECT_TRUE(f.Words().empty());

    const Timeline& t = f.Events();
    const std::size_t setUp = t.Find("log: Сетевой контроллер настроен");
    ASSERT_NE(setUp, Timeline::npos);
    EXPECT_EQ(t.MsBetween(setUp, t.Find("write", setUp)), 750.0);

    const auto [in, out] = f.SwitchedOnceEach(0x10);
    ASSERT_NE(in, Timeline::npos);
    for (int packet = 1; packet <= 50; ++packet) {
        SCOPED_TRACE(packet);
        const std::size_t shown = t.Find("info: \nПослано пакетов: " + std::to_string(packet) + "\nОшибок: 0");
        ASSERT_NE(shown, Timeline::npos);
        const std::size_t next = t.Find("write", shown);
        EXPECT_EQ(t.MsBetween(shown, next), 50.0);
        if (packet == 20) {
            EXPECT_EQ(next, in);
            const std::size_t logged = t.Find("log: Включаю ослабление", shown);
            EXPECT_EQ(t.MsBetween(next, logged), 0.0);
            EXPECT_EQ(t.MsBetween(logged, t.Find("write", logged)), 500.0);
        }
    }
    const std::size_t actionsBack = t.Last("actions on");
    EXPECT_LT(actionsBack, out);
    EXPECT_EQ(t.MsBetween(actionsBack, out), 0.0);
    EXPECT_EQ(std::round((f.sim->clock.NowNs() - t.At(out)) / 1e3) / 1e3, 750.0);
}

// Whichever way the link test ends, the attenuation ends switched out. After an error of
// the station's class: the message box, the attenuation out, 750 ms, the actions back, out
// once more and 750 ms. An error of another class takes it out on its way, 750 ms before
// the program's own box. The unit hears from the station only when the operator aborts.
TEST(PowerLineLink, EveryWayOutSwitchesTheAttenuationOut)
{
    const struct {
        const char* what;
        std::vector<Answer> answers;
        const char* verdict;
        const char* message;
        std::vector<std::uint16_t> words;
        int failAtPump = 0;
        bool stationError = false;
    } cases[] = {
        {"passed", {}, "Верно", nullptr, {}},
        // One pump per answered packet: the abort comes in the 25th, attenuated.
        {"aborted", std::vector<Answer>(24, Answer::Wait), "Ошибка", nullptr, {0x0900}},
        {"an error of the station's class, attenuated", {}, "Ошибка", "Сбой в канале связи.", {}, 25, true},
        {"an error of another class, attenuated", {}, "", "Сбой окна.", {}, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimedBench f;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        if (!c.answers.empty())
            f.shell.abortAnswers.push_back(Answer::Cancel);
        f.shell.failAtPump = c.failAtPump;
        f.shell.failWithStationError = c.stationError;
        f.BuildQuiet();
        f.RunAction(TActionId::ActTNet);
        EXPECT_EQ(f.Label(TResultLabel::STNet), c.verdict);
        EXPECT_EQ(f.Words(), c.words);
        f.ExpectLeftIdleAndUsable();

        const Timeline& t = f.Events();
        const auto [in, out] = f.SwitchedOnceEach(0x10);
        ASSERT_NE(in, Timeline::npos);
        const std::size_t actionsBack = t.Last("actions on");
        if (!c.message) {
            EXPECT_TRUE(f.shell.messages.empty());
            EXPECT_EQ(t.MsBetween(actionsBack, out), 0.0);
            continue;
        }
        const std::size_t box = t.Find(std::string("message: ") + c.message);
        ASSERT_NE(box, Timeline::npos);
        if (c.stationError) {
            EXPECT_LT(box, out);
            EXPECT_EQ(t.MsBetween(out, actionsBack), 750.0);
            const std::size_t outAgain = t.Find("write", actionsBack);
            EXPECT_EQ(t.MsBetween(actionsBack, outAgain), 0.0);
            EXPECT_EQ(t[outAgain].after & 0x10, 0);
        } else {
            EXPECT_GT(box, out);
            EXPECT_EQ(t.MsBetween(out, box), 750.0);
        }
    }
}

// The reception stream: the two plain words and the first counted one follow each other
// at once; from then on, 300 ms between one word and the next.
TEST(PowerLineReception, ThreeHundredMsBetweenCountedWords)
{
    TimedBench f;
    f.shell.abortAnswers.assign(6, Answer::Wait);
    f.shell.abortAnswers.push_back(Answer::Cancel);
    f.BuildQuiet();
    f.RunAction(TActionId::ActRXPNet);
    // One pump per word, as the controller is polled once for each.
    const auto pumps = f.Events().FindAll("pump");
    ASSERT_EQ(pumps.size(), 7u);
    const double word = f.Events().MsBetween(pumps[0], pumps[1]);
    EXPECT_EQ(f.Events().MsBetween(pumps[1], pumps[2]), word);
    for (std::size_t k = 3; k < pumps.size(); ++k)
        EXPECT_EQ(f.Events().MsBetween(pumps[k - 1], pumps[k]), word + 300) << k;
}

// Both adjustments tell the unit quietly to drop what it runs once the controller is set
// up and before the dialog shows, and stop it, logged, at the operator's abort: two abort
// words and nothing else.
TEST(PowerLineAdjustments, StopTheUnitQuietlyAfterSettingUpTheController)
{
    for (const TActionId action : {TActionId::ActRXPNet, TActionId::ActTRPNet}) {
        SCOPED_TRACE(static_cast<int>(action));
        TimedBench f;
        f.shell.abortAnswers = {Answer::Wait, Answer::Cancel};
        f.BuildQuiet();
        f.RunAction(action);
        EXPECT_EQ(f.Words(), (std::vector<std::uint16_t> {0x0900, 0x0900}));
        const Timeline& t = f.Events();
        const std::size_t setUp = t.Find("log: Сетевой контроллер настроен");
        const std::size_t shown = t.Find("show");
        ASSERT_NE(setUp, Timeline::npos);
        ASSERT_NE(shown, Timeline::npos);
        EXPECT_GT(f.Arrival(0x0900), t.At(setUp));
        EXPECT_LT(f.Arrival(0x0900), t.At(shown));
        EXPECT_EQ(t.FindAll("log: Операция прекращена").size(), 1u) << "the first abort is quiet";
        EXPECT_GT(f.Arrival(0x0900, 1), t.At(t.FindAll("pump").back()));
        EXPECT_EQ(f.Tail().back(), "Операция прекращена");
    }
}

// Whichever way the reception with "Ослабление" ends, the attenuation ends switched out:
// after the actions are back, or, for an error of another class, before the program's box.
TEST(PowerLineReception, EveryWayOutSwitchesTheAttenuationOut)
{
    const struct {
        const char* what;
        const char* scenario;
        std::vector<Answer> answers;
        const char* message;
        int failAtPump = 0;
    } cases[] = {
        {"aborted", "", {Answer::Wait, Answer::Cancel}, nullptr},
        {"a controller error", "network no-ack configuration", {}, "Ошибка записи конфигурации в сетевой контроллер"},
        {"an error of another class", "", {}, "Сбой окна.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimedBench f;
        f.scenarioText = c.scenario;
        f.shell.settings.CBNetReduce = true;
        f.shell.abortAnswers.assign(c.answers.begin(), c.answers.end());
        f.shell.failAtPump = c.failAtPump;
        f.BuildQuiet();
        f.RunAction(TActionId::ActRXPNet);
        f.ExpectLeftIdleAndUsable();
        const Timeline& t = f.Events();
        const auto [in, out] = f.SwitchedOnceEach(0x10);
        ASSERT_NE(in, Timeline::npos);
        if (c.failAtPump) {
            const std::size_t box = t.Find(std::string("message: ") + c.message);
            ASSERT_NE(box, Timeline::npos);
            EXPECT_LT(out, box);
        } else {
            EXPECT_EQ(f.shell.messages.size(), c.message ? 1u : 0u);
            EXPECT_GT(out, t.Last("actions on"));
        }
    }
}

}  // namespace
