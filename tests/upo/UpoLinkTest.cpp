// Finding and opening the configured receiver, and the commands, against the simulated
// receivers (and a replayed one where single reads or literal packets matter).
#include "core/Cp1251.h"
#include "platform/StationError.h"
#include "sim/clock/VirtualClock.h"
#include "sim/receiver/VirtualReceivers.h"
#include "sim/scenario/Scenario.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/StationErrorText.h"
#include "tests/support/SystemText.h"
#include "tests/upo/ReplayTransport.h"
#include "upo/UpoLink.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// What an earlier operation that failed leaves behind: the reason an open logs must be
// its own, so every case starts with this one standing, never cleared by hand.
void LeaveAStaleSystemError()
{
    // ENODEV is also the reason logged when an index has no device, so if it leaked into a case
    // with another cause, its text would appear where SystemText(0) is expected.
    SetLastSystemError(SystemErrorFromErrno(ENODEV));
}

// A link over simulated receivers, set up in two steps: a test fills script, then calls Build. The
// state belongs to the fixture and outlives each Build, so a handle left in it by one case would
// look like an open receiver to the next. Cases that repeat therefore close the link or reset
// FUpoHandle first.
struct ReceiverFixture : ::testing::Test {
    VirtualClock clock;
    ReceiverScript script;
    ScriptedShell shell;
    StationState state;
    std::unique_ptr<VirtualReceivers> receivers;
    std::unique_ptr<UpoLink> link;

    void Build(const std::string& edRQNum = "12")
    {
        // The number goes into the settings as the raw text of the edit field, because turning it
        // into a number is part of what is tested.
        shell.settings.EdRQNum = edRQNum;
        receivers = std::make_unique<VirtualReceivers>(clock, script);
        // The callback reads the setting when it is called, so the simulated receivers follow a
        // later change of the field.
        receivers->SetConfiguredNumber([this] { return static_cast<std::uint32_t>(UpoConfiguredNumber(shell.settings.EdRQNum)); });
        // The link is made last because it is given the receivers just built.
        link = std::make_unique<UpoLink>(*receivers, shell, state, clock);
    }

    std::string OpenFailure()
    {
        // Only a StationError becomes text. Another exception passes through and fails the test
        // instead of being taken for an expected failure.
        try {
            link->UpoOpen();
        } catch (const StationError& e) {
            return e.what();
        }
        return "";
    }
};

// One row of the open test: arrange changes a script that has just been reset, and log is the
// complete list of lines, so an extra line fails the case as well as a missing one.
struct OpenCase {
    const char* what;
    std::function<void(ReceiverScript&)> arrange;
    const char* edRQNum;
    Lines log;
    const char* failure;  // "" when the open succeeds
};

TEST_F(ReceiverFixture, OpenFindsTheConfiguredReceiverOrFailsAtTheFirstBadIndex)
{
    // The walk starts at index 0 and ends at a match, at an index with no device, or at a device
    // that answers wrongly or not at all. With receivers 11 and 13 and the number 12, indexes 0
    // and 1 do not match and index 2 does not exist, so the reason logged is ENODEV.
    const OpenCase cases[] = {
        {"no receiver", [](ReceiverScript& s) { s.absent = true; }, "12",
         {"Серийный номер УПО  12", "Смотрю устройство 0", SystemText(ENODEV), "Не удалось открыть УПО"},
         "Не удалось открыть УПО"},
        {"12 at index 1", [](ReceiverScript& s) { s.serialNumbers = {11, 12}; }, "12",
         {"Серийный номер УПО  12", "Смотрю устройство 0", "Смотрю устройство 1", "Открыл УПО (1)"}, ""},
        {"no match among those present", [](ReceiverScript& s) { s.serialNumbers = {11, 13}; }, "12",
         {"Серийный номер УПО  12", "Смотрю устройство 0", "Смотрю устройство 1", "Смотрю устройство 2",
          SystemText(ENODEV), "Не удалось открыть УПО"},
         "Не удалось открыть УПО"},
        {"two stale packets", [](ReceiverScript& s) { s.stalePackets = 2; }, "12",
         {"Серийный номер УПО  12", "Смотрю устройство 0", "Холостое чтение вернуло данные",
          "Холостое чтение вернуло данные", "Открыл УПО (0)"}, ""},
        {"wrong probe reply: the next index is not tried",
         [](ReceiverScript& s) {
             // Receiver 12 waits at index 1 and would be found if the walk went on after the bad
             // reply at index 0.
             s.serialNumbers = {11, 12};
             s.probeReply = 0x04;
         },
         "12",
         {"Серийный номер УПО  12", "Смотрю устройство 0", "Неправильный ответ", SystemText(0),
          "Не удалось открыть УПО"},
         "Не удалось открыть УПО"},
        {"silent receiver", [](ReceiverScript& s) { s.silent = true; }, "12",
         {"Серийный номер УПО  12", "Смотрю устройство 0", "Ответ не получен", SystemText(0),
          "Не удалось открыть УПО"},
         "Не удалось открыть УПО"},
        {"number with blanks and zeros", [](ReceiverScript& s) { s.serialNumbers = {42}; }, " 0042 ",
         {"Серийный номер УПО  42", "Смотрю устройство 0", "Открыл УПО (0)"}, ""},
        {"empty number is 0", [](ReceiverScript& s) { s.serialNumbers = {0}; }, "",
         {"Серийный номер УПО  0", "Смотрю устройство 0", "Открыл УПО (0)"}, ""},
        {"not a number is 0", [](ReceiverScript& s) { s.serialNumbers = {0}; }, "12a",
         {"Серийный номер УПО  0", "Смотрю устройство 0", "Открыл УПО (0)"}, ""},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting the whole script keeps the switches of one case out of the next.
        script = {};
        c.arrange(script);
        shell.log.clear();
        // With a handle still standing from the case before, the open would first close it and log
        // a line the case does not expect.
        state.FUpoHandle = kInvalidHandle;
        // A wrong or missing reply is no system failure, so those cases expect SystemText(0): the
        // open has to clear this error before it reports.
        LeaveAStaleSystemError();
        Build(c.edRQNum);
        EXPECT_EQ(OpenFailure(), c.failure);
        EXPECT_EQ(shell.log, c.log);
        // Only an open receiver is held; every other device opened was closed again.
        EXPECT_EQ(receivers->OpenHandles(), std::string(c.failure).empty() ? 1 : 0);
        // The state must agree with the receivers: a failed open leaves no handle behind, or later
        // commands would take the receiver for open.
        EXPECT_EQ(state.FUpoHandle != kInvalidHandle, std::string(c.failure).empty());
    }
}

TEST_F(ReceiverFixture, ASecondOpenFindsTheReceiverTheSameWayAndCloseLogsOnce)
{
    script.serialNumbers = {11, 12};
    Build("12");
    // Closing what was never opened does nothing and logs nothing.
    link->UpoClose();
    EXPECT_TRUE(shell.log.empty());
    link->UpoOpen();
    shell.log.clear();
    // An open while one is held closes the old handle first, after logging the number, and then
    // walks again from index 0 rather than going straight to the index found before.
    link->UpoOpen();
    EXPECT_EQ(shell.log, (Lines{"Серийный номер УПО  12", "УПО закрыто", "Смотрю устройство 0", "Смотрю устройство 1",
                                "Открыл УПО (1)"}));
    shell.log.clear();
    link->UpoClose();
    // The first close gives up the handle, so the second finds nothing to close and adds no line.
    link->UpoClose();
    EXPECT_EQ(shell.log, (Lines{"УПО закрыто"}));
    EXPECT_EQ(receivers->OpenHandles(), 0);
}

TEST_F(ReceiverFixture, AReceiverThatNeverStopsSendingAtOpenIsGivenUp)
{
    // More packets than the drain before the probe will read, so the receiver never appears quiet.
    // Without that limit a receiver that keeps sending would hold the open forever.
    script.stalePackets = kUpoDrainLimit + 5;
    Build("12");
    EXPECT_EQ(OpenFailure(), "Не удалось открыть УПО");
    // Guards the indexing from the end of the log below.
    ASSERT_GE(shell.log.size(), 3u);
    EXPECT_EQ(std::count(shell.log.begin(), shell.log.end(), "Холостое чтение вернуло данные"), kUpoDrainLimit);
    // The lines are counted from the end because the number of drained packets before them depends
    // on kUpoDrainLimit. The last line of all is left unchecked here.
    EXPECT_EQ(shell.log.end()[-3], kUpoNeverQuiet);
    EXPECT_EQ(shell.log.end()[-2], SystemText(EIO));
    EXPECT_EQ(receivers->OpenHandles(), 0);
}

TEST_F(ReceiverFixture, ErrorRepliesAreLoggedAndEachCommandHasItsOwnWrongAnswer)
{
    // Each row names the request code that gets the scripted error reply and the command that
    // sends it. The log line is the same for all five, while the text of the exception differs
    // between the first three commands and the last two.
    const struct {
        std::uint8_t request;
        std::function<void(UpoLink&)> command;
        const char* failure;
    } cases[] = {
        {0x69, [](UpoLink& l) { l.UpoClear(); }, "Неправильный ответ"},
        {0x11, [](UpoLink& l) { l.UpoWriteReg(1, 0x7F); }, "Неправильный ответ"},
        {0x1B, [](UpoLink& l) { l.UpoReadState(); }, "Неправильный ответ"},
        {0x25, [](UpoLink& l) { l.UpoStartReceive(); }, "Неправильный ответ УПО"},
        {0x29, [](UpoLink& l) { l.UpoStop(); }, "Неправильный ответ УПО"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int {c.request});
        script = {};
        // Only this one request is answered with an error, so the probe of the open still
        // succeeds.
        script.errorReplies = {{c.request, 9, 0}};
        Build("12");
        link->UpoOpen();
        shell.log.clear();
        try {
            c.command(*link);
            ADD_FAILURE() << "no failure";
        } catch (const StationError& e) {
            EXPECT_STREQ(e.what(), c.failure);
        }
        EXPECT_EQ(shell.log.back(), "Ошибка УПО: недопустиый символ в номере");
        // A failed command leaves the receiver open: the test closes it.
        EXPECT_NE(state.FUpoHandle, kInvalidHandle);
        // This also clears the handle in the state, which the loop does not reset, so that the
        // next open starts from a closed link.
        link->UpoClose();
    }
}

TEST_F(ReceiverFixture, RegisterWritesLogTheValueInHexAndReachTheReceiver)
{
    Build("12");
    link->UpoOpen();
    shell.log.clear();
    // 127 is logged as 7FH and 0 as 00H: hexadecimal, padded to two digits.
    link->UpoWriteReg(1, 127);
    link->UpoWriteReg(0, 0);
    EXPECT_EQ(shell.log, (Lines{"Записываю в Reg1: 7FH", "Записываю в Reg0: 00H"}));
    // The log line alone would not prove that the value arrived, so the register is read from the
    // simulated receiver.
    EXPECT_EQ(receivers->At(0).Register(1), 0x7F);
}

// The simulated receiver's switches for what a real receiver and its driver may do to
// single requests, each written as a scenario says it.
TEST_F(ReceiverFixture, UnsentRequestsLateRepliesAndReleaseRepliesAsTheScenarioSaysThem)
{
    enum class Step { Open, Clear, ReceiveOne };
    const Lines opened = {"Серийный номер УПО  12", "Смотрю устройство 0"};
    // A reply is looked for five times, 50 ms apart, so the reads fall at 0, 50, 100, 150 and 200
    // ms. A reply 200 ms late is caught by the last of them, and one 250 ms late is missed. With
    // clear/2 the fault is meant for the second clear, so the single one made here succeeds.
    const struct {
        const char* scenario;
        Step step;
        const char* failure;  // "" when the step succeeds
        Lines log;            // after the open, for the steps that follow one
    } cases[] = {
        {"receiver unsent identify", Step::Open, "Ошибка записи команды", opened},
        {"receiver unsent clear", Step::Clear, "Ошибка записи команды в УПО", {"Очистка УПО"}},
        {"receiver unsent clear/2", Step::Clear, "", {"Очистка УПО"}},
        {"receiver late clear 200ms", Step::Clear, "", {"Очистка УПО"}},
        {"receiver late clear 250ms", Step::Clear, "Не получен ответ УПО", {"Очистка УПО"}},
        {"receiver late clear never", Step::Clear, "Не получен ответ УПО", {"Очистка УПО"}},
        {"receiver late identify 250ms", Step::Open, "Не удалось открыть УПО",
         Lines {opened[0], opened[1], "Ответ не получен", SystemText(0), "Не удалось открыть УПО"}},
        {"receiver release-reply 0x22", Step::ReceiveOne, "", {"Принял  сообщение : Тревога"}},
        {"receiver release-reply 0x1C", Step::ReceiveOne, "Ошибка выполнения команды", {"Принял  сообщение : Тревога"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        script = ParseScenario(c.scenario).receiver;
        state.FUpoHandle = kInvalidHandle;
        shell.log.clear();
        Build("12");
        // Steps other than Open need an open receiver, and its lines are dropped so that log holds
        // those of the step alone.
        if (c.step != Step::Open) {
            link->UpoOpen();
            shell.log.clear();
        }
        const std::string failure = ErrorText([&] {
            switch (c.step) {
            case Step::Open:
                link->UpoOpen();
                break;
            case Step::Clear:
                link->UpoClear();
                break;
            case Step::ReceiveOne: {
                // The message is handed over in CP1251 while the expected log line is UTF-8, so
                // the case also covers the conversion on the way to the log.
                receivers->At(0).Receive(0, Utf8ToCp1251("Тревога"));
                int receiverState = 0;
                link->UpoReceiveMessages(receiverState);
                // Reached only when the release succeeds. With the reply 0x1C the call above
                // throws, after the message was already logged.
                EXPECT_EQ(receivers->At(0).MessagesWaiting(), 0u);
                break;
            }
            }
        });
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(shell.log, c.log);
        // After a failed open there may be nothing to close. After the other steps this frees the
        // receiver, whether or not the step failed.
        link->UpoClose();
        EXPECT_EQ(receivers->OpenHandles(), 0);
    }
}

// A reply the station gave up waiting for is still sent: the next read takes it.
TEST_F(ReceiverFixture, AProbeReplyThatCameTooLateIsWhatTheNextOpenReadsFirst)
{
    // The reply to the first identify comes after 300 ms, but the open gives up after 250 ms. A
    // pause of 1000 ms lets it arrive before the next open, whose drain removes it. Without a
    // pause it is still about 50 ms away when the drain looks, so the second probe takes it as its
    // own answer, and the answer to that probe is left for the clear.
    const struct {
        const char* what;
        std::uint32_t pauseMs;  // between the failed open and the next
        Lines log;              // of the next open and a clear
        const char* clearFailure;
    } cases[] = {
        {"come by the next open: drained as stale", 1'000,
         {"Серийный номер УПО  12", "Смотрю устройство 0", "Холостое чтение вернуло данные", "Открыл УПО (0)",
          "Очистка УПО"},
         ""},
        {"coming during the next probe: taken as its answer, and every answer after is one behind", 0,
         {"Серийный номер УПО  12", "Смотрю устройство 0", "Открыл УПО (0)", "Очистка УПО"}, "Неправильный ответ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The /1 limits the delay to the first identify, so the probe of the second open is
        // answered at once.
        script = ParseScenario("receiver late identify/1 300ms").receiver;
        state.FUpoHandle = kInvalidHandle;
        Build("12");
        EXPECT_EQ(OpenFailure(), "Не удалось открыть УПО");
        clock.Sleep(c.pauseMs);
        shell.log.clear();
        // Not wrapped, since both cases expect this open to succeed: even the late reply carries
        // the right number.
        link->UpoOpen();
        EXPECT_EQ(ErrorText([&] { link->UpoClear(); }), c.clearFailure);
        EXPECT_EQ(shell.log, c.log);
    }
}

// A link over the replayed receiver, for tests that count single reads or look at literal bytes.
struct ReplayFixture : ::testing::Test {
    VirtualClock clock;
    ScriptedShell shell;
    StationState state;
    ReplayTransport receiver;
    UpoLink link {receiver, shell, state, clock};

    // The handle is the one ReplayTransport::Open returns. Setting it directly makes the link open
    // without an UpoOpen, which would use up queued reads and add to the log.
    ReplayFixture() { state.FUpoHandle = 1; }
};

TEST_F(ReplayFixture, AReplyAtTheFifthReadIsTakenAndNothingMoreIsRead)
{
    // Four empty reads, then a state packet with 200 in byte 1 and 0x10 in byte 2. The packet
    // behind it belongs to a later request and must stay in the queue.
    receiver.reads = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ReplayTransport::Packet(0x1C, 200, 0x10),
                      ReplayTransport::Packet(0x02)};
    const std::int64_t start = clock.NowNs();
    std::uint8_t waiting = 0;
    EXPECT_EQ(link.UpoReadState(&waiting), 0x10);
    // Read as a signed byte, 200 would come out as -56.
    EXPECT_EQ(waiting, 200);  // a count, not a negative number
    EXPECT_EQ(receiver.reads_made, 5);
    // Pauses lie only between the reads: four of them, 200 ms, before the fifth read brings the
    // reply.
    EXPECT_NEAR(clock.NowNs() - start, 4 * 50'000'000, 1'000);  // the clock counts in ticks
}

// The identify request and the identity reply byte by byte, as a real receiver's driver
// hands them over: the number is bytes 4..7, little-endian, all 32 bits of it.
TEST_F(ReplayFixture, TheProbeIsALiteralIdentifyAndItsReplyCarriesAllFourBytesOfTheNumber)
{
    // The bytes 0xEE fill places the link must not look at. If one of them were taken into the
    // number, it would no longer be 0x12345678.
    const UpoPacket number0x12345678 = ReplayTransport::Bytes({0x1A, 0xEE, 0xEE, 0xEE, 0x78, 0x56, 0x34, 0x12, 0xEE});
    // The log for a receiver with another number: index 0 answers properly but does not match, and
    // the replayed transport has no device at index 1.
    const auto notFound = [](const char* number) {
        return Lines {std::string("Серийный номер УПО  ") + number, "Смотрю устройство 0", "Смотрю устройство 1",
                      SystemText(ENODEV), "Не удалось открыть УПО"};
    };
    // 22136 is 0x5678, the lower half of 0x12345678, so a link that read only bytes 4 and 5 would
    // match wrongly. 65536 is 0x00010000, where byte 6 alone is set, and 2147483647 is 0x7FFFFFFF,
    // the largest positive 32-bit signed number.
    const struct {
        const char* what;
        UpoPacket reply;
        const char* edRQNum;
        Lines log;
    } cases[] = {
        {"0x12345678; bytes 1..3 and 8 are not read", number0x12345678, "305419896",
         {"Серийный номер УПО  305419896", "Смотрю устройство 0", "Открыл УПО (0)"}},
        {"bytes 6 and 7 count: 0x12345678 is not 0x5678", number0x12345678, "22136", notFound("22136")},
        {"65536 is byte 6 alone", ReplayTransport::Bytes({0x1A, 0, 0, 0, 0x00, 0x00, 0x01, 0x00}), "65536",
         {"Серийный номер УПО  65536", "Смотрю устройство 0", "Открыл УПО (0)"}},
        {"byte 7 is the high byte", ReplayTransport::Bytes({0x1A, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}), "2147483647",
         {"Серийный номер УПО  2147483647", "Смотрю устройство 0", "Открыл УПО (0)"}},
        {"the number under a state code is no identity",
         ReplayTransport::Bytes({0x1C, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}), "305419896",
         {"Серийный номер УПО  305419896", "Смотрю устройство 0", "Неправильный ответ", SystemText(0),
          "Не удалось открыть УПО"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.FUpoHandle = kInvalidHandle;
        shell.log.clear();
        shell.settings.EdRQNum = c.edRQNum;
        receiver.reads = {std::nullopt, c.reply};  // nothing stale, then the reply
        receiver.reads_made = 0;
        LeaveAStaleSystemError();
        // The failure text is dropped on purpose, because the log compared next shows whether the
        // open succeeded and why not.
        ErrorText([&] { link.UpoOpen(); });
        EXPECT_EQ(shell.log, c.log);
        // Compares the whole packet: the code 0x19 and zeros in every other byte.
        EXPECT_EQ(receiver.lastRequest, ReplayTransport::Bytes({0x19}));
        // One read for the drain and one for the reply. A number that does not match adds none,
        // since index 1 is never opened.
        EXPECT_EQ(receiver.reads_made, 2);  // nothing is read after the reply
    }
}

TEST_F(ReplayFixture, ACommandNeverAnsweredCostsFiveReadsAndFivePauses)
{
    const std::int64_t start = clock.NowNs();
    try {
        // The read list is empty, so each read succeeds with nothing in it, which is silence and
        // not a transport failure.
        link.UpoClear();
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "Не получен ответ УПО");
    }
    EXPECT_EQ(receiver.reads_made, 5);
    // There is a pause after the last read too: 250 ms in all, against 200 ms when the fifth read
    // brings the reply.
    EXPECT_NEAR(clock.NowNs() - start, 5 * 50'000'000, 1'000);
}

TEST_F(ReplayFixture, TransportFailuresAndUnwrittenRequests)
{
    // The transport reports success but zero bytes written, so the link has to check the count as
    // well as the result.
    receiver.writeNothing = true;
    try {
        link.UpoStop();
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "Ошибка записи команды в УПО");
    }
    // The request must go out again, or the command would stop at the write and never reach the
    // failing read.
    receiver.writeNothing = false;
    receiver.failReads = true;
    try {
        link.UpoStop();
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_EQ(e.what(), "Ошибка чтения: " + SystemText(EIO));
    }
    // One line for two failures: the read error is logged and raised with the same text, while the
    // unwritten request was only raised.
    EXPECT_EQ(shell.log, (Lines{"Ошибка чтения: " + SystemText(EIO)}));
}

}  // namespace
