// The test-run frame through the General test, against the simulated unit: every way a
// test can end, with its log, label, failure count and the state it leaves behind.
#include "ProcedureFixture.h"
#include "procedures/TestFrame.h"
#include "tests/support/SystemText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Answer = ScriptedShell::AbortAnswer;

const std::string kBanner = "======Общий тест===================";

// The scenario is built in code here, rule by rule.
struct GeneralFixture : ProcedureFixture {
    Scenario scenario;

    void Build() { BuildFrom(scenario); }

    void Rule(std::uint16_t word, std::function<void(UnitCommandRule&)> set)
    {
        UnitCommandRule rule;
        rule.word = word;
        set(rule);
        scenario.unit.commands.push_back(rule);
    }
};

TEST_F(GeneralFixture, HealthyUnitPasses)
{
    Build();
    station->Execute(TActionId::ActTGeneric);
    EXPECT_EQ(shell.log, (Lines{kBanner, "Посылаю команду 3D00", "Выполняется команда 3D...",
                                "Операция завершена успешно"}));
    EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Верно");
    EXPECT_EQ(station->State().FErrorCount, 0);
    EXPECT_EQ(shell.abortShows, 1);
    EXPECT_EQ(shell.abortTitle, "Общий тест");
    EXPECT_EQ(shell.abortInfo, "\nВыполняется операция... ");
    EXPECT_FALSE(shell.AbortOkEnabled());
    EXPECT_TRUE(shell.messages.empty());
    // The quiet abort goes first, then the start; polls follow.
    EXPECT_EQ(Words(), (std::vector<std::uint16_t>{0x0900, 0x3D00}));
    ExpectLeftUsable();
}

// The unit speaks the test protocol only while its chip runs the test firmware: the
// chip as it comes and after the test-firmware load, not after the working-firmware
// load, nor with its flash erased.
TEST_F(GeneralFixture, TheUnitAnswersOnlyWithItsTestFirmwareInTheFlash)
{
    const struct {
        const char* what;
        std::function<void(GeneralFixture&)> before;
        const char* label;
    } cases[] = {
        {"as it comes", [](GeneralFixture&) {}, "Верно"},
        {"after the test-firmware load", [](GeneralFixture& f) { f.station->Execute(TActionId::ActProbe20); }, "Верно"},
        {"after the working-firmware load", [](GeneralFixture& f) { f.station->Execute(TActionId::ActPN420); }, "Ошибка"},
        {"erased", [](GeneralFixture& f) { f.sim->mcu.ChipErase(); }, "Ошибка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station.reset();
        shell = ScriptedShell {};
        Build();
        c.before(*this);
        shell.messages.clear();
        station->Execute(TActionId::ActTGeneric);
        EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), c.label);
    }
}

TEST_F(GeneralFixture, WaitsTheSettleTimeThenPollsUntilTheUnitEnds)
{
    Rule(0x3D00, [](UnitCommandRule& r) { r.durationMs = 20'000; });
    Build();
    station->Execute(TActionId::ActTGeneric);
    const auto& commands = sim->unit.Commands();
    ASSERT_GE(commands.size(), 4u);
    const std::int64_t startNs = commands[1].atNs;
    const std::int64_t firstPollNs = commands[2].atNs;
    EXPECT_GE(firstPollNs - startNs, 7'500'000'000);
    EXPECT_LT(firstPollNs - startNs, 7'700'000'000);
    // Polls come every 50 ms plus an exchange until the 20 s are over.
    const std::int64_t lastPollNs = commands.back().atNs;
    EXPECT_GE(lastPollNs - startNs, 20'000'000'000);
    EXPECT_LT(lastPollNs - startNs, 20'300'000'000);
    EXPECT_GT(shell.pumps, 100);
    EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Верно");
}

struct FailureCase {
    const char* what;
    std::function<void(GeneralFixture&)> arrange;
    Lines log;                   // the log after the banner
    const char* message;         // message box text, or nullptr for none
    int dialogShows;
};

TEST_F(GeneralFixture, EveryFailurePathCountsOnceAndLeavesTheStationUsable)
{
    const FailureCase cases[] = {
        {"result code from the unit",
         [](GeneralFixture& f) { f.Rule(0x3D00, [](UnitCommandRule& r) { r.result = 0xFB; }); },
         {"Посылаю команду 3D00", "Выполняется команда 3D...", "Ошибка клавиатуры"}, nullptr, 1},
        {"start refused with a result",
         [](GeneralFixture& f) { f.Rule(0x3D00, [](UnitCommandRule& r) { r.reply = 0x20FE; }); },
         {"Посылаю команду 3D00", "Неверная команда"}, nullptr, 0},
        {"start answered with another code",
         [](GeneralFixture& f) { f.Rule(0x3D00, [](UnitCommandRule& r) { r.reply = 0x4009; }); },
         {"Посылаю команду 3D00", "Выполняется команда 09..."}, nullptr, 0},
        {"quiet abort refused",
         [](GeneralFixture& f) { f.Rule(0x0900, [](UnitCommandRule& r) { r.reply = 0x2000; }); },
         {}, "Не могу прервать операцию УОО", 0},
        {"programmer silent",
         [](GeneralFixture& f) { f.sim->programmer.AddFault({ProgrammerFault::NoAnswer, 'u', 0, -1}); },
         {}, "Нет ответа от программатора (SPI)", 0},
        {"unit silent",
         [](GeneralFixture& f) {
             UnitFaultRule silent;
             silent.kind = UnitFaultKind::Silent;
             f.scenario.unit.faults.push_back(silent);
         },
         // The bounded restarts end the test with the reason in the log too.
         {"Нет ответа от УОО"}, "Нет ответа от УОО", 0},
        {"operator presses Прервать",
         [](GeneralFixture& f) { f.shell.abortAnswers = {Answer::Cancel}; },
         {"Посылаю команду 3D00", "Выполняется команда 3D...", "Операция прекращена"}, nullptr, 1},
        {"operator closes the dialog",
         [](GeneralFixture& f) { f.shell.abortAnswers = {Answer::Close}; },
         {"Посылаю команду 3D00", "Выполняется команда 3D...", "Операция прекращена"}, nullptr, 1},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        scenario = {};
        shell = ScriptedShell{};
        // Faults of the programmer need the station built first; unit rules need it after.
        const bool programmerFault = std::string(c.what).starts_with("programmer");
        if (!programmerFault)
            c.arrange(*this);
        Build();
        if (programmerFault)
            c.arrange(*this);
        station->State().FErrorCount = 3;  // whatever came before
        station->Execute(TActionId::ActTGeneric);

        ASSERT_FALSE(shell.log.empty());
        EXPECT_EQ(shell.log.front(), kBanner);
        EXPECT_EQ(Lines(shell.log.begin() + 1, shell.log.end()), c.log);
        EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Ошибка");
        EXPECT_EQ(station->State().FErrorCount, 4);
        EXPECT_EQ(shell.abortShows, c.dialogShows);
        if (c.message) {
            ASSERT_EQ(shell.messages.size(), 1u);
            EXPECT_EQ(shell.messages[0].text, c.message);
            EXPECT_EQ(shell.messages[0].caption, "Ошибка");
            EXPECT_EQ(shell.messages[0].icon, TMsgIcon::Error);
        } else {
            EXPECT_TRUE(shell.messages.empty());
        }
        ExpectLeftUsable();
    }
}

TEST_F(GeneralFixture, VanishedPortShowsTheSystemsText)
{
    Build();
    sim->ports.SetVanished("COM1", true);
    station->Execute(TActionId::ActTGeneric);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, SystemText(ENOENT));
    EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Ошибка");
}

TEST_F(GeneralFixture, EndReportedAtTheFirstPollWinsOverAnAbortPressedBefore)
{
    // The unit ends during the settle wait; the operator pressed "Прервать" before it.
    Rule(0x3D00, [](UnitCommandRule& r) { r.durationMs = 1'000; });
    Build();
    shell.abortAnswers = {Answer::Cancel};
    station->Execute(TActionId::ActTGeneric);
    EXPECT_EQ(station->State().FAbortRequested, 2);
    EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Верно");
    EXPECT_EQ(shell.log.back(), "Операция завершена успешно");
    EXPECT_EQ(Words(), (std::vector<std::uint16_t>{0x0900, 0x3D00}));  // no abort sent
}

TEST_F(GeneralFixture, AbortDuringTheRunStopsTheUnit)
{
    Build();
    shell.abortAnswers = {Answer::Cancel};
    station->Execute(TActionId::ActTGeneric);
    EXPECT_EQ(Words(), (std::vector<std::uint16_t>{0x0900, 0x3D00, 0x0900}));
    EXPECT_EQ(sim->unit.RunningCommand(), 0);
}

TEST_F(GeneralFixture, DisabledOkCannotEndTheTest)
{
    Build();
    shell.abortAnswers = {Answer::Ok, Answer::Ok, Answer::Ok};
    station->Execute(TActionId::ActTGeneric);
    EXPECT_EQ(station->State().FAbortRequested, 0);
    EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Верно");
    EXPECT_EQ(shell.log.back(), "Операция завершена успешно");
}

TEST_F(GeneralFixture, SecondRunDoesNotInheritTheFirstAnswer)
{
    Build();
    shell.abortAnswers = {Answer::Cancel};
    station->Execute(TActionId::ActTGeneric);
    EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Ошибка");
    station->Execute(TActionId::ActTGeneric);
    EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Верно");
    EXPECT_EQ(station->State().FErrorCount, 1);
}

}  // namespace

namespace {

// What a test switches around the frame: prepared after the quiet abort, cleaned up on
// every way out, after the error's message box and before the actions come back.
TEST_F(GeneralFixture, FrameHooksRunAroundTheStartAndOnEveryWayOut)
{
    const struct {
        const char* what;
        std::function<void(GeneralFixture&)> arrange;
        bool prepared;
        std::size_t messagesBeforeCleanup;
    } cases[] = {
        {"passed", [](GeneralFixture&) {}, true, 0},
        {"start refused", [](GeneralFixture& f) { f.Rule(0x3D00, [](UnitCommandRule& r) { r.reply = 0x20FE; }); },
         true, 0},
        {"quiet abort refused", [](GeneralFixture& f) { f.Rule(0x0900, [](UnitCommandRule& r) { r.reply = 0x2000; }); },
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scenario = {};
        shell = ScriptedShell{};
        c.arrange(*this);
        Build();
        std::vector<std::string> steps;
        std::size_t messagesAtCleanup = 99;
        bool enabledAtCleanup = true;
        TestFrameSpec frame;
        frame.label = TResultLabel::STGeneric;
        frame.name = "Общий тест";
        frame.startCommand = 0x3D00;
        frame.prepare = [&](StationContext& ctx) {
            steps.push_back("prepare after " + std::to_string(ctx.state.FErrorCount));
            ctx.stand.StandSetRelayTest(true);
        };
        frame.cleanup = [&](StationContext& ctx) {
            steps.push_back("cleanup");
            messagesAtCleanup = shell.messages.size();
            enabledAtCleanup = shell.ActionEnabled(TActionId::ActTGeneric);
            ctx.stand.StandSetRelayTest(false);
        };
        station->EnableAllActions(false);
        RunTestFrame(station->Context(), frame);

        EXPECT_EQ(steps, (c.prepared ? Lines{"prepare after 0", "cleanup"} : Lines{"cleanup"}));
        EXPECT_EQ(messagesAtCleanup, c.messagesBeforeCleanup);
        EXPECT_FALSE(enabledAtCleanup);
        EXPECT_EQ(sim->stand.Data() & 0x08, 0);
        ExpectLeftUsable();
    }
}

TEST_F(GeneralFixture, FrameCleanupRunsWhenAForeignErrorPassesOn)
{
    Build();
    bool cleaned = false;
    TestFrameSpec frame;
    frame.label = TResultLabel::STGeneric;
    frame.name = "Общий тест";
    frame.startCommand = 0x3D00;
    frame.prepare = [](StationContext&) { throw std::bad_alloc(); };
    frame.cleanup = [&](StationContext&) { cleaned = true; };
    EXPECT_THROW(RunTestFrame(station->Context(), frame), std::bad_alloc);
    EXPECT_TRUE(cleaned);
}

}  // namespace

namespace {

// The scenario's operator answers in the core tests as in an unattended run of the
// program (tests/app/ProgramRunTest.cpp runs the same scenario lines through the window).
TEST(GeneralFromScenario, OperatorOfTheScenarioAnswersTheProgressDialog)
{
    const struct {
        const char* scenario;
        const char* verdict;
        const char* lastLine;
    } cases[] = {
        {"", "Верно", "Операция завершена успешно"},
        {"unit 3D00 time never\noperator progress cancel after 3s", "Ошибка", "Операция прекращена"},
        {"unit 3D00 time never\noperator progress close after 10s", "Ошибка", "Операция прекращена"},
        // OK is disabled in the General test: pressing it does nothing, the unit ends.
        {"unit 3D00 time 20s\noperator progress ok", "Верно", "Операция завершена успешно"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        ScenarioStation s(c.scenario);
        s.station.Execute(TActionId::ActTGeneric);
        EXPECT_EQ(s.shell.ResultText(TResultLabel::STGeneric), c.verdict);
        ASSERT_FALSE(s.shell.log.empty());
        EXPECT_EQ(s.shell.log.back(), c.lastLine);
    }
}

}  // namespace
