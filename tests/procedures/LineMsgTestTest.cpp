// The message-transmission test against the simulated unit and receiver: the passes,
// the prompts, the register setup, and every way the test ends.
#include "ProcedureFixture.h"
#include "platform/UpoTransport.h"
#include "procedures/LineMsgTest.h"
#include "station/StationRecords.h"
#include "uoo/UooChannel.h"
#include "upo/UpoLink.h"
#include "tests/support/SystemText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Answer = ScriptedShell::AbortAnswer;
using WordList = std::vector<std::uint16_t>;

// Compared whole as the first log line, so the run of "=" signs has to match to the character.
const std::string kBanner = "======Проверка передачи сообщений===================";
// The prompts are compared in the order shown: this one before the first series, kPrompt1 before
// the second.
const std::string kPrompt0 = "Установите переключатель 'Линия' в положение 'Вкл', остальные - в положение 'Выкл'";
const std::string kPrompt1 = "Установите переключатель 'Затухание' в положение 'Вкл'";

// Remembers the last log line at each message box, and every prompt shown; presses
// "Прервать" at the first pump point where cancelWhen holds.
class WatchingShell : public ScriptedShell {
public:
    void ProcessMessages() override
    {
        // The order of the three checks matters. cancelWhen may keep state between calls, so it is
        // called only while the abort dialog is up, and an empty function is never called.
        if (abortVisible && cancelWhen && cancelWhen()) {
            // Cleared before the answer is queued, so it fires once. A test can also check
            // afterwards that it is null, which proves the answer was given.
            cancelWhen = nullptr;
            // Put in front of any scripted answers, and before the base call, so that this same
            // pump point takes it rather than a later one.
            abortAnswers.push_front(Answer::Cancel);
        }
        ScriptedShell::ProcessMessages();
    }
    int MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons) override
    {
        // Taken before the base call, so it shows what had been logged by the time the box came
        // up. An empty log gives an empty string, as back() must not be called on it.
        lastLineAtMessage = log.empty() ? "" : log.back();
        return ScriptedShell::MessageBox(text, caption, icon, buttons);
    }
    int ShowMetodModal() override
    {
        // Recorded before the base picks the answer, so a prompt that the operator refuses is in
        // the list too.
        prompts.push_back(metodText);
        return ScriptedShell::ShowMetodModal();
    }
    std::string lastLineAtMessage;
    Lines prompts;
    std::function<bool()> cancelWhen;
};

// A test fills in scenario, and receivers if it needs them, then calls Run, which builds the
// station if the test has not. A test that must change the shell after start-up calls Build
// itself, makes the change and then calls Run.
struct LineMsgFixture : ::testing::Test, StationBenchWith<WatchingShell> {
    Scenario scenario;
    // Borrowed: the fixture does not delete it. Null leaves the bench's own receivers in place.
    UpoTransport* receivers = nullptr;  // another transport in place of the simulated one

    void Build()
    {
        // Set before the station is built. The healthy run expects this number in its log, and the
        // case "another serial number" fails because its receiver offers 17 instead.
        shell.settings.EdRQNum = "4711";
        BuildFrom(scenario, [this](VirtualStation& s, StationDevices& devices) {
            s.FollowSettingsOf(shell);
            if (receivers)
                devices.receivers = receivers;
        });
    }

    void Run()
    {
        // A station that already exists is kept, together with what the test changed after Build.
        // Loops over cases therefore reset station first, or the next case would run on the old
        // one.
        if (!station)
            Build();
        station->Execute(TActionId::ActLineMsg);
    }

    // Adds one rule for how the unit treats a command word; set fills in the rest of the rule.
    // Rules pile up in scenario until it is assigned anew, so a loop over cases has to clear it.
    void UnitRule(std::uint16_t word, std::function<void(UnitCommandRule&)> set)
    {
        UnitCommandRule rule;
        rule.word = word;
        set(rule);
        scenario.unit.commands.push_back(rule);
    }

    long Count(const std::string& line) const { return std::count(shell.log.begin(), shell.log.end(), line); }
    // Matches the start of a line, for lines whose ending varies, such as the text of a received
    // message. Count needs the whole line to be equal.
    long CountStarting(const std::string& start) const
    {
        return std::count_if(shell.log.begin(), shell.log.end(), [&](const std::string& l) { return l.starts_with(start); });
    }
    std::string Label() const { return shell.ResultText(TResultLabel::STLineMsg); }

    void ExpectLeftUsable()
    {
        // The qualified name calls the base's check. Without it the method would call itself
        // without end.
        StationBenchWith::ExpectLeftUsable();
        // Two views of the same close: the station has dropped its handle, and the simulated
        // receivers count none open. A handle forgotten by the station but never closed would pass
        // the first check and fail the second.
        EXPECT_EQ(station->State().FUpoHandle, kInvalidHandle);
        EXPECT_EQ(sim->receivers.OpenHandles(), 0);
    }
};

// What one pass logs, from sending the series command to waiting for the unit's end. The two
// passes log the same lines, so the healthy run expects this list twice.
const Lines kSeriesLines = {"Посылаю команду 3110", "Выполняется команда 31...", "Начинаю прием серии сообщений...",
                            "Принял  сообщение : PN410R: тестовое сообщение 1",
                            "Принял  сообщение : PN410R: тестовое сообщение 2",
                            "Принял  сообщение : PN410R: тестовое сообщение 3", "Жду завершения операции УПО..."};

TEST_F(LineMsgFixture, HealthyRunTakesBothSeries)
{
    Run();
    // Opening, clearing and the register setup stand before the series lines and appear once: the
    // second pass reuses the receiver as the first one left it, and it is closed after both.
    Lines expected = {kBanner, "Серийный номер УПО  4711", "Смотрю устройство 0", "Открыл УПО (0)", "Очистка УПО",
                      "Подготавливаю прием...", "Записываю в Reg0: 00H", "Записываю в Reg1: 00H",
                      "Записываю в Reg2: 03H", "Записываю в Reg8: 02H", "Записываю в Reg6: 06H",
                      "Записываю в Reg7: 07H", "Подготавливаю передачу..."};
    expected.insert(expected.end(), kSeriesLines.begin(), kSeriesLines.end());
    expected.insert(expected.end(), kSeriesLines.begin(), kSeriesLines.end());
    expected.insert(expected.end(), {"УПО закрыто", "Операция завершена успешно"});
    EXPECT_EQ(shell.log, expected);
    EXPECT_EQ(Label(), "Верно");
    EXPECT_EQ(station->State().FErrorCount, 0);
    EXPECT_EQ(shell.prompts, (Lines{kPrompt0, kPrompt1}));
    // One showing of the abort dialog for each series.
    EXPECT_EQ(shell.abortShows, 2);
    EXPECT_EQ(shell.abortTitle, "Проверка передачи сообщений");
    EXPECT_EQ(shell.abortInfo, "\nПередача сообщений... ");
    EXPECT_TRUE(shell.messages.empty());
    // The abort word 0x0900 that goes out before the first series leaves no line in the expected
    // log, so this list is what shows it was sent.
    EXPECT_EQ(Words(), (WordList{0x0900, 0x3110, 0x3110}));
    const VirtualReceiver& r = sim->receivers.At(0);
    // Reads back from the simulated receiver what the log claims was written, for example "Reg2:
    // 03H" as 3. A line logged without its write would fail here.
    EXPECT_EQ(r.Register(2), 3);
    EXPECT_EQ(r.Register(8), 2);
    EXPECT_EQ(r.Register(6), 6);
    EXPECT_EQ(r.Register(7), 7);
    ExpectLeftUsable();
}

// The receiver takes the unit's calls only while it receives: a series run without the
// start of reception, or after a stop, reaches nobody, and the unit ends it with 12.
TEST_F(LineMsgFixture, TheReceiverTakesTheSeriesOnlyWhileItReceives)
{
    const struct {
        const char* what;
        std::vector<std::uint8_t> requests;  // sent between the open and the series
        std::size_t taken;
        std::uint32_t result;
    } cases[] = {
        {"started", {upo::kStartReceive}, 3, 0},
        {"never started", {}, 0, 12},
        {"started, then stopped", {upo::kStartReceive, upo::kStop}, 0, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station.reset();
        shell = WatchingShell {};
        Build();
        UpoLink& upo = station->Upo();
        upo.UpoOpen();
        // The table knows two requests: whatever is not kStartReceive is sent as a stop. A third
        // kind would need a branch of its own.
        for (const std::uint8_t request : c.requests)
            request == upo::kStartReceive ? upo.UpoStartReceive() : upo.UpoStop();
        std::uint32_t status = station->Uoo().UooCommand(0x3110, true);
        // Drives the series by hand, without the station's procedure: take what the receiver has,
        // wait, poll the unit, until a reply carries kUooDone. The loop has no limit, so a unit
        // that never reports its end would hang the test.
        while ((status & kUooDone) == 0) {
            int state = 0;
            upo.UpoReceiveMessages(state);
            sim->clock.Sleep(50);
            status = station->Uoo().UooCommand(kUooPoll, true);
        }
        // The result sits in the low byte of the status; the mask removes the flags above it,
        // kUooDone among them.
        EXPECT_EQ(status & 0xFF, c.result);
        EXPECT_EQ(sim->receivers.At(0).RecentMessages().size(), c.taken);
        upo.UpoClose();
    }
}

TEST_F(LineMsgFixture, SettingsSkipThePromptsAndSwitchTheSound)
{
    shell.settings.CBNoQuestion = true;
    shell.settings.CBSound = true;
    Build();
    // Set a second time so that the run sees these values whatever the station's start-up did to
    // the settings.
    shell.settings.CBNoQuestion = true;
    shell.settings.CBSound = true;
    Run();
    EXPECT_TRUE(shell.prompts.empty());
    // With the sound off the healthy run writes 00H to the same register, so this value comes from
    // CBSound.
    EXPECT_EQ(Count("Записываю в Reg1: 7FH"), 1);
    EXPECT_EQ(sim->receivers.At(0).Register(1), 0x7F);
    EXPECT_EQ(Label(), "Верно");
}

TEST_F(LineMsgFixture, TheUnitIsNotPolledWhileTheReceiverHoldsTheLine)
{
    // The unit needs 5 s and the receiver holds the line for 30 s. Between the two the unit is
    // already done, and a poll would bring the pass to an end early; the test wants none until the
    // line is free.
    scenario.receiver.lineHeldMs = 30'000;
    scenario.receiver.messages = 0;
    UnitRule(0x3110, [](UnitCommandRule& r) { r.durationMs = 5'000; });
    Build();
    Run();
    EXPECT_EQ(Label(), "Верно");
    // No poll of the unit within the 30 s the receiver is busy on the line.
    const auto commands = sim->unit.Commands();
    const auto start = std::find_if(commands.begin(), commands.end(), [](const auto& c) { return c.word == 0x3110; });
    ASSERT_NE(start, commands.end());
    // The search begins at the series command, so a poll sent during the start-up is not taken for
    // the first one of the series.
    const auto firstPoll = std::find_if(start, commands.end(), [](const auto& c) { return c.word == 0x0000; });
    ASSERT_NE(firstPoll, commands.end());
    // The times are in nanoseconds: 30'000 ms times 1'000'000 gives 30'000'000'000.
    EXPECT_GE(firstPoll->atNs - start->atNs, 30'000'000'000);
}

// One way for the test to fail. arrange gets the fixture because a case may change the scenario,
// the unit's rules or the operator's answers.
struct EndCase {
    const char* what;
    std::function<void(LineMsgFixture&)> arrange;
    WordList unitWords;               // command words that reached the unit, polls aside
    std::vector<std::string> has;  // lines the log holds, each once
    const char* message;           // message box, or nullptr
    std::string lastLine;          // the log's last line
};

TEST_F(LineMsgFixture, EveryFailurePathCountsOnceClosesTheReceiverAndLeavesTheStationUsable)
{
    // unitWords shows how far each run got. A receiver that cannot be opened or cleared leaves it
    // empty; an error reply to the start of reception still leaves 0x3110, as the series command
    // goes out before that request; an abort adds a second 0x0900.
    const EndCase cases[] = {
        {"receiver missing: the unit is never touched",
         [](LineMsgFixture& f) { f.scenario.receiver.absent = true; }, {},
         {SystemText(ENODEV), "Не удалось открыть УПО"}, "Не удалось открыть УПО", "Не удалось открыть УПО"},
        {"another serial number", [](LineMsgFixture& f) { f.scenario.receiver.serialNumbers = {17}; }, {},
         {"Смотрю устройство 1", "Не удалось открыть УПО"}, "Не удалось открыть УПО", "Не удалось открыть УПО"},
        {"faulty message in pass 0: pass 1 not run",
         [](LineMsgFixture& f) { f.scenario.receiver.faultyMessages = {{14, 2, 1}}; }, {0x0900, 0x3110},
         {"Ошибка приема: шумы при приеме"}, nullptr, "УПО закрыто"},
        {"prompt of pass 1 refused", [](LineMsgFixture& f) { f.shell.metodAnswers = {mrOk, mrCancel}; },
         {0x0900, 0x3110}, {"Жду завершения операции УПО..."}, nullptr, "УПО закрыто"},
        {"unit ends its series with a result",
         [](LineMsgFixture& f) { f.UnitRule(0x3110, [](UnitCommandRule& r) { r.result = 12; }); },
         {0x0900, 0x3110}, {"Нет ответа от RQ550L"}, nullptr, "УПО закрыто"},
        {"unit refuses the series",
         [](LineMsgFixture& f) { f.UnitRule(0x3110, [](UnitCommandRule& r) { r.reply = 0x4009; }); },
         {0x0900, 0x3110}, {"УПО закрыто"}, "Неправильный ответ УОО", "УПО закрыто"},
        {"error reply to start reception",
         [](LineMsgFixture& f) { f.scenario.receiver.errorReplies = {{0x25, 5, 0}}; }, {0x0900, 0x3110},
         {"Ошибка УПО: занят", "УПО закрыто"}, "Неправильный ответ УПО", "УПО закрыто"},
        {"error reply to clear", [](LineMsgFixture& f) { f.scenario.receiver.errorReplies = {{0x69, 9, 0}}; }, {},
         {"Ошибка УПО: недопустиый символ в номере", "УПО закрыто"}, "Неправильный ответ", "УПО закрыто"},
        {"operator presses Прервать", [](LineMsgFixture& f) { f.shell.abortAnswers = {Answer::Wait, Answer::Cancel}; },
         {0x0900, 0x3110, 0x0900}, {"Операция прекращена"}, nullptr, "УПО закрыто"},
        {"attenuation spoils the second series",
         [](LineMsgFixture& f) { f.scenario.receiver.attenuatedStatus = 14; }, {0x0900, 0x3110, 0x3110},
         {}, nullptr, "УПО закрыто"},
        {"attenuation loses the second series: the unit gets no acknowledgement",
         [](LineMsgFixture& f) { f.scenario.receiver.attenuatedLost = true; }, {0x0900, 0x3110, 0x3110},
         {"Нет подтверждения от RQ550L"}, nullptr, "УПО закрыто"},
        {"receiver busy for good after the series",
         [](LineMsgFixture& f) { f.scenario.receiver.busyAfterSeriesMs = kReceiverForever; }, {0x0900, 0x3110},
         {kUpoStaysBusy, "УПО закрыто"}, kUpoStaysBusy, "УПО закрыто"},
        {"receiver holds the line for good",
         [](LineMsgFixture& f) { f.scenario.receiver.lineHeldMs = kReceiverForever; }, {0x0900, 0x3110},
         {kLineMsgLineHeld, "УПО закрыто"}, kLineMsgLineHeld, "УПО закрыто"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the case from defaults. Without this the rules and receiver faults of the case
        // before would still apply.
        scenario = {};
        shell = WatchingShell {};
        station.reset();
        c.arrange(*this);
        Build();
        c.arrange(*this);  // the operator's plan survives the station's start-up
        Run();
        EXPECT_EQ(Label(), "Ошибка");
        // One failed test counts once, however many messages were spoiled: the attenuated series
        // has three faulty ones and still adds 1.
        EXPECT_EQ(station->State().FErrorCount, 1);
        EXPECT_EQ(Words(), c.unitWords);
        for (const std::string& line : c.has)
            EXPECT_EQ(Count(line), 1) << line;
        if (c.message) {
            // Stops here when there is no box, since the next lines index the first element.
            ASSERT_EQ(shell.messages.size(), 1u);
            EXPECT_EQ(shell.messages[0].text, c.message);
            EXPECT_EQ(shell.messages[0].caption, "Ошибка");
            EXPECT_EQ(shell.messages[0].icon, TMsgIcon::Error);
            // The receiver is closed before the operator reads the message.
            if (Count("Открыл УПО (0)") == 1) {
                EXPECT_EQ(shell.lastLineAtMessage, "УПО закрыто");
            }
        } else {
            EXPECT_TRUE(shell.messages.empty());
        }
        EXPECT_EQ(shell.log.back(), c.lastLine);
        // At most one, not exactly one: the two cases in which the receiver never opens have
        // nothing to close.
        EXPECT_LE(Count("УПО закрыто"), 1);
        ExpectLeftUsable();
    }
}

// "Прервать" that comes during the poll in which the unit reports the end of its series:
// the poll's report ends the pass, and the answer still stops the test. Stopped before its
// second series, the test says so in the log and in its record, since no abort was sent.
TEST_F(LineMsgFixture, AnAbortDuringThePollThatEndsAPass)
{
    // One text for both places it must appear in, the log line and the reason in the record.
    const std::string stopped = "Проверка прервана до второй серии сообщений";
    const struct {
        const char* what;
        int series;  // the series whose last poll the answer comes in
        std::vector<ReceiverScript::FaultyMessage> faulty;
        const char* label;
        WordList unitWords;
        std::string reason;  // the record's
        Lines lastLines;     // the log's
    } cases[] = {
        {"first pass: the attenuated pass is not run, and the unit does not pass", 1, {}, "Ошибка", {0x0900, 0x3110},
         stopped, {"Принял  сообщение : PN410R: тестовое сообщение 3", "Жду завершения операции УПО...", stopped,
                   "УПО закрыто"}},
        {"second pass: its faulty messages still count", 2, {{14, 0, 2}}, "Ошибка", {0x0900, 0x3110, 0x3110},
         "Ошибка приема: " + UpoLink::UpoErrorText(14), {"Жду завершения операции УПО...", "УПО закрыто"}},
        {"second pass, clean: the unit's end wins, as in every test", 2, {}, "Верно", {0x0900, 0x3110, 0x3110}, "",
         {"Жду завершения операции УПО...", "УПО закрыто", "Операция завершена успешно"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scenario = {};
        scenario.receiver.faultyMessages = c.faulty;
        shell = WatchingShell {};
        station.reset();
        // The station is built before cancelWhen is set, so pump points during the start-up cannot
        // use up the answer.
        Build();
        // At the pump inside the poll: the unit has just taken a poll, and its series is over.
        std::size_t commandsAtLastPump = 0;
        // Holds references to locals of this turn of the loop, so it may run only within the turn.
        // It is called at each pump point with the dialog up and compares the command list with
        // the one it saw the time before.
        shell.cancelWhen = [this, &c, &commandsAtLastPump] {
            const auto commands = sim->unit.Commands();
            // A longer list whose last word is 0x0000 means that a poll went out since the last
            // pump. The length alone would not do, as the series command makes the list longer
            // too.
            const bool pollJustSent = commands.size() > commandsAtLastPump && commands.back().word == 0x0000;
            commandsAtLastPump = commands.size();
            const WordList words = Words();
            const auto series = std::count(words.begin(), words.end(), 0x3110);
            // All three must hold: a poll has just gone out, the series sent so far number
            // c.series, and the unit runs nothing. With series 2, the end of the first pass has
            // one 0x3110 in the list and is let by.
            return pollJustSent && series == c.series && sim->unit.RunningCommand() == 0;
        };
        std::vector<VerdictRecord> records;
        // Added after Build, since each case has a new station. The listener writes into a local
        // vector, which has to live through Run.
        station->AddRecordListener([&records](const VerdictRecord& r) { records.push_back(r); });
        Run();
        // Needed most by the last case, which would also end with "Верно" if nobody had pressed
        // anything.
        EXPECT_EQ(shell.cancelWhen, nullptr) << "the answer was never given";
        // The answer came with the unit's end, not at a turn of its own.
        EXPECT_EQ(Count("Операция прекращена"), 0);
        const bool passes = std::string(c.label) == "Верно";
        EXPECT_EQ(Label(), c.label);
        EXPECT_EQ(station->State().FErrorCount, passes ? 0 : 1);
        EXPECT_EQ(Words(), c.unitWords);
        EXPECT_TRUE(shell.messages.empty());
        // Guards the next check, where stepping back from the end by more lines than the log has
        // would be undefined.
        ASSERT_GE(shell.log.size(), c.lastLines.size());
        EXPECT_EQ(Lines(shell.log.end() - static_cast<std::ptrdiff_t>(c.lastLines.size()), shell.log.end()),
                  c.lastLines);
        // Expected only when the abort came before the second series; after it there is nothing
        // left to skip.
        EXPECT_EQ(Count(stopped), c.series == 1 ? 1 : 0);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records.front().reason, c.reason);
        EXPECT_EQ(records.front().unitResultCode, 0) << "the series that ran ended well";
        // The journal keeps the faulty messages the receiver took, however the test ended.
        // (A faulty rule of no message number spoils every message of its series.)
        EXPECT_EQ(records.front().faultyMessages, c.faulty.empty() ? 0 : scenario.receiver.messages);
        ExpectLeftUsable();
    }
}

TEST_F(LineMsgFixture, AttenuatedSeriesLogsEachFaultyMessage)
{
    scenario.receiver.attenuatedStatus = 14;
    Run();
    // Three and three make six messages: the first series arrives well and logs "Принял", the
    // second goes through the attenuation and logs an error for each message.
    EXPECT_EQ(CountStarting("Принял  сообщение : "), 3);
    EXPECT_EQ(Count("Ошибка приема: шумы при приеме"), 3);
    EXPECT_EQ(Label(), "Ошибка");
}

TEST_F(LineMsgFixture, OnThePlatformsReceiverTransportWithoutAReceiverTheTestFailsAtOnce)
{
    // The transport the real station uses on this platform (libusb on Linux, SetupAPI on
    // Windows); its own text for the end of the list is what the operator reads.
    auto usb = MakeStationUpoTransport();
    UpoDevicePath path;
    if (usb->Locate(0, path))
        GTEST_SKIP() << "a receiver is attached to this machine";
    // Read straight after the failed Locate, before another call on the transport can replace the
    // text.
    const std::string noMore = usb->LastErrorText();
    receivers = usb.get();
    Build();
    Run();
    // The whole log is compared, so a closing line for a receiver that never opened would fail the
    // test.
    EXPECT_EQ(shell.log,
              (Lines{kBanner, "Серийный номер УПО  4711", "Смотрю устройство 0", noMore, "Не удалось открыть УПО"}));
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "Не удалось открыть УПО");
    EXPECT_EQ(Label(), "Ошибка");
    EXPECT_TRUE(Words().empty());
}

}  // namespace
