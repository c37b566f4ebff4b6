// The power-supply test in both revisions against the virtual station: the unit, its
// supply switched by the scenario's operator, the load relay and the network controller
// that tells the station whether the unit's supply is on.
#include "ProcedureFixture.h"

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

}  // namespace
