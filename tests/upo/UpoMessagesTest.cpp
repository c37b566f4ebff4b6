// Fetching messages and events and waiting for the receiver, request by request.
#include "core/Cp1251.h"
#include "platform/StationError.h"
#include "sim/clock/VirtualClock.h"
#include "tests/support/ScriptedShell.h"
#include "tests/upo/ReplayTransport.h"
#include "upo/UpoLink.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using Requests = std::vector<std::uint8_t>;

// Drives UpoLink with scripted answers: a case queues packets in the transport, calls one link
// method, then compares the request codes the transport recorded, the lines the shell logged and
// the value or StationError that came back. State, Message and Ack build those packets, and
// MessagesFixture gives each test its own clock, shell, state and transport. Packets must be
// queued in the order the link asks, because a state request, a fetch, a release and an event
// request each use up the next one.
UpoPacket State(std::uint8_t count, std::uint8_t state)
{
    return ReplayTransport::Packet(0x1C, count, state);
}

// The text goes in as CP1251 from byte 20, one byte a character. It must fit the packet's bytes
// from 20 on, because the copy runs to the end of the text whatever the packet's size.
UpoPacket Message(std::uint8_t status, const std::string& text)
{
    UpoPacket p = ReplayTransport::Packet(0x22, 0, status);
    const std::string bytes = Utf8ToCp1251(text);
    std::copy(bytes.begin(), bytes.end(), p.begin() + 20);
    return p;
}

UpoPacket Ack()
{
    return ReplayTransport::Packet(0x02);
}

struct MessagesFixture : ::testing::Test {
    VirtualClock clock;
    ScriptedShell shell;
    StationState state;
    ReplayTransport receiver;
    // Declared last because it is built from the four members above: members are constructed in
    // declaration order and destroyed in reverse.
    UpoLink link {receiver, shell, state, clock};

    MessagesFixture() { state.FUpoHandle = 1; }

    // Appends without clearing, so an answer left over from an earlier call in the same test would
    // be served first.
    void Replies(std::initializer_list<UpoPacket> packets)
    {
        for (const UpoPacket& p : packets)
            receiver.reads.push_back(p);
    }
};

// faulty is the expected return value, and state is what the out parameter must hold afterwards.
struct ReceiveCase {
    const char* what;
    std::vector<UpoPacket> replies;
    int faulty;
    int state;
    Requests requests;
    Lines log;
};

TEST_F(MessagesFixture, ReceiveMessagesFetchesOneMessagePerPassUntilNoneAndNoEventWaits)
{
    // Requests: 0x1B asks the state, 0x21 fetches a message, 0x23 releases it, 0x31 reads an
    // event. In the last case the state reported is the 0x90 seen before the second event, as a
    // signed byte -112, and not the 0x00 that ends the run.
    const ReceiveCase cases[] = {
        {"nothing waits", {State(0, 0x00)}, 0, 0, {0x1B}, {}},
        {"two good messages",
         {State(2, 0), Message(0, "Тревога 1"), Ack(), State(1, 0), Message(0, "Тревога 2"), Message(0, ""), State(0, 0)},
         0, 0, {0x1B, 0x21, 0x23, 0x1B, 0x21, 0x23, 0x1B},
         {"Принял  сообщение : Тревога 1", "Принял  сообщение : Тревога 2"}},
        {"checksum error is counted and still released",
         {State(1, 0), Message(12, "x"), Ack(), State(0, 0)}, 1, 0, {0x1B, 0x21, 0x23, 0x1B},
         {"Ошибка приема: ошибка  контрольной  суммы  (КС)"}},
        {"event with no message, twice",
         {State(0, 0x10), ReplayTransport::Packet(0x32, 0, 23), State(0, 0x10), State(0, 0x90),
          ReplayTransport::Packet(0x32, 0, 99), State(0, 0x00)},
         0, static_cast<std::int8_t>(0x90), {0x1B, 0x31, 0x1B, 0x1B, 0x31, 0x1B},
         {"Собственное событие УОО включение питания", "Собственное событие УОО неизвестное событие 99"}},
    };
    for (const ReceiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so answers, requests and log start afresh here.
        receiver.reads.assign(c.replies.begin(), c.replies.end());
        receiver.requests.clear();
        shell.log.clear();
        // No case expects -1, so a call that left the parameter unset would fail.
        int receiverState = -1;
        EXPECT_EQ(link.UpoReceiveMessages(receiverState), c.faulty);
        EXPECT_EQ(receiverState, c.state);
        EXPECT_EQ(receiver.requests, c.requests);
        EXPECT_EQ(shell.log, c.log);
    }
}

TEST_F(MessagesFixture, ReceptionAndReleaseFailuresHaveTheirTexts)
{
    // The 0x04 answer carries code 4: its text goes to the log, while the exception has only the
    // general one.
    Replies({State(1, 0), ReplayTransport::Packet(0x04, 0, 4)});
    int s = 0;
    try {
        link.UpoReceiveMessages(s);
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "Ошибка приема");
    }
    EXPECT_EQ(shell.log, (Lines{"Ошибка УПО: буфер пуст"}));
    // Here the message arrives, but 0x1C does not count as an answer to the release.
    Replies({State(1, 0), Message(0, "a"), ReplayTransport::Packet(0x1C)});
    try {
        link.UpoReceiveMessages(s);
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "Ошибка выполнения команды");
    }
}

TEST_F(MessagesFixture, AReceiverThatNeverRunsOutOfMessagesIsGivenUp)
{
    // Three packets for each pass, and each state answer still reports one message waiting, so
    // only the limit can end the fetch.
    for (int i = 0; i < kUpoReceiveLimit; ++i)
        Replies({State(1, 0), Message(0, "x"), Ack()});
    int s = 0;
    try {
        link.UpoReceiveMessages(s);
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), kUpoEndlessMessages);
    }
    EXPECT_EQ(shell.log.back(), kUpoEndlessMessages);
}

TEST_F(MessagesFixture, ReadEventAnswers)
{
    Replies({Ack()});
    EXPECT_EQ(link.UpoReadEvent(), 0);
    Replies({ReplayTransport::Packet(0x32, 0, 200)});
    EXPECT_EQ(link.UpoReadEvent(), 200);
    Replies({ReplayTransport::Packet(0x1C)});
    EXPECT_THROW(link.UpoReadEvent(), StationError);
    // The code is returned unsigned but written signed: 200 - 256 = -56. The third call threw
    // without adding a line.
    EXPECT_EQ(shell.log, (Lines{"Собственное событие УОО отсутствует", "Собственное событие УОО неизвестное событие -56"}));
}

TEST_F(MessagesFixture, WaitIdleReturnsAtOnceWhenTheReceiverIsIdle)
{
    // 0x0F sets neither the busy bit 0x80 nor the event bit 0x10, so one request is enough, with
    // no pump and no time spent.
    Replies({State(0, 0x0F)});
    const std::int64_t start = clock.NowNs();
    link.UpoWaitIdle();
    EXPECT_EQ(shell.log, (Lines{"Жду завершения операции УПО..."}));
    EXPECT_EQ(receiver.requests, (Requests{0x1B}));
    EXPECT_EQ(clock.NowNs(), start);
    EXPECT_EQ(shell.pumps, 0);
}

TEST_F(MessagesFixture, WaitIdlePollsWithPumpsAndReadsEventsUntilTheBusyBitClears)
{
    // 0x80 is busy, so the link pumps and asks again; 0x90 is busy with an event, so 0x31 comes
    // before the next poll; 0x00 ends the wait. Two busy answers make two pumps.
    Replies({State(0, 0x80), State(0, 0x90), ReplayTransport::Packet(0x32, 0, 0x40), State(0, 0x00)});
    link.UpoWaitIdle();
    EXPECT_EQ(receiver.requests, (Requests{0x1B, 0x1B, 0x31, 0x1B}));
    EXPECT_EQ(shell.pumps, 2);
    EXPECT_EQ(shell.log.back(), "Собственное событие УОО передача завершена ОК");
}

TEST_F(MessagesFixture, AReceiverBusyForeverEndsTheWaitAfterItsLimit)
{
    const std::int64_t start = clock.NowNs();
    // Answers busy to every state request.
    for (int i = 0; i < 2000; ++i)
        Replies({State(0, 0x80)});
    try {
        link.UpoWaitIdle();
        ADD_FAILURE();
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), kUpoStaysBusy);
    }
    // The limit is in milliseconds and the clock in nanoseconds, hence the factor; the wait may
    // overrun by less than a second.
    EXPECT_GE(clock.NowNs() - start, kUpoWaitIdleLimitMs * 1'000'000);
    EXPECT_LT(clock.NowNs() - start, (kUpoWaitIdleLimitMs + 1000) * 1'000'000);
}

}  // namespace
