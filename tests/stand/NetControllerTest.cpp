// The network controller's protocol as the stand's lines carry it, against the simulated
// controller of the virtual station: the frames read back from the port accesses, the
// retries, the polling limits and every error text.
#include "platform/StationError.h"
#include "sim/controller/NetWire.h"
#include "sim/controller/VirtualNetController.h"
#include "sim/power/UnitSupply.h"
#include "sim/scenario/Scenario.h"
#include "sim/station/VirtualStation.h"
#include "stand/NetController.h"
#include "station/Station.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/StationErrorText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Access = VirtualStand::Access;
using Bytes = std::vector<std::uint8_t>;

// One frame as the station put it on the line: whole bytes sent, whole bytes received, and whether
// the controller pulled the acknowledge low. The comparison covers all three, so a test can state
// complete frames.
struct WireFrame {
    Bytes sent;
    Bytes received;
    bool acknowledged = false;
    bool operator==(const WireFrame&) const = default;
};

// Lets a failed comparison print its frames in hexadecimal. The bytes go out as int, since a
// std::uint8_t would be printed as a character.
std::ostream& operator<<(std::ostream& out, const WireFrame& f)
{
    out << "sent";
    for (auto b : f.sent)
        out << ' ' << std::hex << int(b);
    out << " received";
    for (auto b : f.received)
        out << ' ' << std::hex << int(b);
    return out << (f.acknowledged ? " ack" : " no ack");
}

// Reads the frames back from the stand's accesses alone. A frame begins where NetClock
// is cleared while already low; each pulse of NetClock carries the data line as it stood
// at the rising edge (a bit sent) or a reading of NetReply while high (a bit received;
// the last one of a frame is the acknowledge). Bits go least significant first.
std::vector<WireFrame> FramesOnWire(const std::vector<Access>& accesses, std::uint16_t base = 0x378)
{
    // One clock pulse: the data line at its rising edge and, if the station read the reply line
    // while the clock was high, what it read. Having a reply or not is what sorts a pulse into
    // received or sent.
    struct Pulse {
        bool data;
        std::optional<bool> reply;
    };
    std::vector<std::vector<Pulse>> frames;
    // The idle levels, data high and clock low, as they stand before the first recorded write.
    std::uint8_t data = 0x01;
    bool clock = false;
    for (const Access& a : accesses) {
        if (a.write && a.port == base) {
            data = a.value;
        } else if (a.write && a.port == base + 2) {
            const bool high = (a.value & 0x01) != 0;
            // A frame opens with a write that leaves the clock low, which changes nothing on the
            // line. The falling edge at the end of a pulse matches neither branch and only updates
            // the state below.
            if (!high && !clock)
                frames.emplace_back();
            else if (high && !clock && !frames.empty())
                frames.back().push_back({(data & 0x01) != 0, std::nullopt});
            clock = high;
        } else if (!a.write && a.port == base + 1 && clock && !frames.empty() && !frames.back().empty()) {
            // Attached to the pulse in progress. Should a pulse be read more than once, the last
            // reading counts.
            frames.back().back().reply = (a.value & 0x20) != 0;
        }
    }
    std::vector<WireFrame> result;
    for (const auto& pulses : frames) {
        WireFrame f;
        std::vector<bool> sent;
        std::vector<bool> received;
        // A version frame has 17 pulses: eight without a reply for 0x12, eight with one for 0x17,
        // and the acknowledge.
        for (const Pulse& p : pulses)
            (p.reply ? received : sent).push_back(p.reply ? *p.reply : p.data);
        // The acknowledge is active low, so a line left high reads as no acknowledge. It is taken
        // off before packing, otherwise nine bits would make two bytes. A frame without any
        // reading stays unacknowledged.
        if (!received.empty()) {
            f.acknowledged = !received.back();
            received.pop_back();
        }
        // The first bit lands in bit 0: 0 1 0 0 1 0 0 0 becomes 0x12. The size is rounded up, so a
        // broken-off byte still shows as one.
        const auto pack = [](const std::vector<bool>& bits) {
            Bytes bytes((bits.size() + 7) / 8, 0);
            for (std::size_t i = 0; i < bits.size(); ++i)
                if (bits[i])
                    bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (1u << (i % 8)));
            return bytes;
        };
        f.sent = pack(sent);
        f.received = pack(received);
        result.push_back(f);
    }
    return result;
}

// A whole virtual station for each test, with the accesses to the stand recorded. The station uses
// both the shell and the simulation; being declared last, it is the first to be destroyed.
struct NetFixture : ::testing::Test {
    std::unique_ptr<VirtualStation> sim;
    ScriptedShell shell;
    std::unique_ptr<Station> station;

    // Can be called several times in one test, once for each scenario. Recording is switched on
    // after FormCreate, so what the station does at its start does not appear in the frames.
    void Build(const std::string& scenario = "")
    {
        sim = std::make_unique<VirtualStation>(ParseScenario(scenario));
        station = std::make_unique<Station>(shell, sim->Devices());
        shell.Attach(*station);
        station->FormCreate();
        // The shell is not rebuilt with the rest, so lines from FormCreate or an earlier scenario
        // would otherwise stay in its log.
        shell.log.clear();
        sim->netController.Wire().SetRecording(true);
        sim->stand.SetRecording(true);
        sim->stand.ClearAccesses();
    }
    NetController& Net() { return station->Net(); }

    std::vector<WireFrame> Wire() const { return FramesOnWire(sim->stand.Accesses()); }

    // The stand's outputs as the frames leave them: only NetData and NetClock ever moved.
    void ExpectIdle() const
    {
        // NetData high and NetClock low, the other bits as they were. FramesOnWire relies on the
        // clock resting low between frames to find where the next one begins.
        EXPECT_EQ(sim->stand.Data(), 0x01);
        EXPECT_EQ(sim->stand.Control(), 0x08);
    }
};

TEST_F(NetFixture, EveryOperationPutsItsFrameOnTheWire)
{
    // Words travel low byte first: 0x1234 is sent as 34 12. The answer to a request starts with a
    // byte 01, then 00 81 for the word 0x8100. In the status, 0x10 is followed by the receive
    // frame 0x44 and, once the word is accepted, by the acknowledge C2 00.
    const struct {
        const char* what;
        std::function<void(NetController&)> act;
        std::vector<WireFrame> frames;
    } cases[] = {
        {"read version", [](NetController& n) { n.NetReadVersion(); }, {{{0x12}, {0x17}, true}}},
        {"read status", [](NetController& n) { n.NetReadStatus(); }, {{{0x22}, {0x00}, true}}},
        {"reset and configuration", [](NetController& n) { n.NetInit(); },
         {{{0x91}, {}, true}, {{0xB3, 0x71, 0x05}, {}, true}}},
        {"acknowledge", [](NetController& n) { n.NetAcknowledge(); }, {{{0xC2, 0x00}, {}, true}}},
        {"send a word", [](NetController& n) { n.NetSend(0x1234); },
         {{{0xD4, 0x6F, 0x34, 0x12}, {}, true}, {{0x22}, {0x00}, true}}},
        {"request answered at the first poll", [](NetController& n) { EXPECT_EQ(n.NetRequest(0x0100), 0x8100); },
         {{{0xD4, 0x6F, 0x00, 0x01}, {}, true},
          {{0x22}, {0x10}, true},
          {{0x44}, {0x01, 0x00, 0x81}, true},
          {{0xC2, 0x00}, {}, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        // Brings the controller to its configured state first. Both records are then cleared, so
        // that only the frames of the operation under test are compared.
        Net().NetInit();
        sim->stand.ClearAccesses();
        sim->netController.Wire().ClearFrames();
        c.act(Net());
        EXPECT_EQ(Wire(), c.frames);
        // Each write is a read-modify-write of its register that moves one line only.
        const auto accesses = sim->stand.Accesses();
        for (std::size_t i = 0; i < accesses.size(); ++i) {
            // Reads need no check of their own; those of the reply line stand apart from any
            // write.
            if (!accesses[i].write)
                continue;
            ASSERT_GT(i, 0u);
            EXPECT_FALSE(accesses[i - 1].write);
            EXPECT_EQ(accesses[i - 1].port, accesses[i].port);
            // The value written may differ from the value just read in bit 0 alone, which is
            // NetData in one register and NetClock in the other.
            EXPECT_EQ((accesses[i - 1].value ^ accesses[i].value) & ~0x01, 0);
        }
        // The controller saw each half bit last longer than 100 us, each reply bit read after
        // it held, and each frame after the pause that follows the one before.
        for (const NetWire::Frame& f : sim->netController.Wire().Frames()) {
            // More than 100 us, since the simulated controller refuses a frame with a shorter half
            // bit.
            EXPECT_GT(f.shortestHalfBitNs, 100'000);
            EXPECT_EQ(f.earlyReads, 0);
            EXPECT_FALSE(f.tooSoon);
        }
        ExpectIdle();
    }
}

TEST_F(NetFixture, TheOtherOutputsStayAsTheTestsSetThem)
{
    Build();
    station->GetStand().StandSetLoad12V(true);
    station->GetStand().StandSetAttenuation(true);
    Net().NetInit();
    Net().NetRequest(0x0100);
    // 0x31 is NetData resting high plus 0x30 from the two outputs switched on above. Frames that
    // wrote the register as a whole would have left 0x01 and switched both off.
    EXPECT_EQ(sim->stand.Data(), 0x31);
    EXPECT_EQ(sim->stand.Control(), 0x08);
}

TEST_F(NetFixture, VersionIsLoggedAsASignedByte)
{
    // The byte is taken as two's complement: 0xC8 is 200, and 200 - 256 gives -56. 0x7F and 0x80
    // are the two sides of the change of sign.
    const struct {
        const char* scenario;
        const char* line;
    } cases[] = {
        {"network version 0x12", "Версия сетевого контроллера 18"},
        {"network version 0xC8", "Версия сетевого контроллера -56"},
        {"network version 0x7F", "Версия сетевого контроллера 127"},
        {"network version 0x80", "Версия сетевого контроллера -128"},
        {"network version 0xFF", "Версия сетевого контроллера -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        Build(c.scenario);
        Net().NetReadVersion();
        EXPECT_EQ(shell.log, std::vector<std::string> {c.line});
    }
}

TEST_F(NetFixture, AnUnacknowledgedFrameIsTriedTwiceThenEachOperationSaysSo)
{
    // The scenario picks the frame that is refused, by kind or altogether, and the error text
    // names the step that failed. NetRequest appears twice, because it can fail while sending its
    // word and again when acknowledging the answer.
    const struct {
        const char* scenario;
        std::function<void(NetController&)> act;
        const char* error;
    } cases[] = {
        {"network no-ack", [](NetController& n) { n.NetReadVersion(); }, "Ошибка чтения версии сетевого контроллера"},
        {"network silent", [](NetController& n) { n.NetReadVersion(); }, "Ошибка чтения версии сетевого контроллера"},
        {"network no-ack reset", [](NetController& n) { n.NetInit(); }, "Ошибка при сбросе сетевого контроллера"},
        {"network no-ack configuration", [](NetController& n) { n.NetInit(); },
         "Ошибка записи конфигурации в сетевой контроллер"},
        {"network no-ack status", [](NetController& n) { n.NetReadStatus(); },
         "Ошибка чтения состояния сетевого контроллера"},
        {"network no-ack transmit", [](NetController& n) { n.NetSend(0x5500); },
         "Ошибка при передаче данных в сетевой контроллер"},
        {"network no-ack transmit", [](NetController& n) { n.NetRequest(0x0100); },
         "Ошибка при передаче данных в сетевой контроллер"},
        {"network no-ack receive", [](NetController& n) { n.NetReceive(); },
         "Ошибка при приеме данных из сетевого контроллера"},
        {"network no-ack acknowledge", [](NetController& n) { n.NetAcknowledge(); },
         "Ошибка подтверждения приема из сетевого контроллера"},
        {"network no-ack acknowledge", [](NetController& n) { n.NetRequest(0x0100); },
         "Ошибка подтверждения приема из сетевого контроллера"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        SCOPED_TRACE(c.error);
        Build(c.scenario);
        // True where initialising can succeed. With the reset, the configuration or all frames
        // refused, NetInit would fail here, before the operation under test. The bare "no-ack" is
        // compared whole, because its text is part of the others.
        const bool init = std::string(c.scenario).find("reset") == std::string::npos &&
                          std::string(c.scenario).find("configuration") == std::string::npos &&
                          std::string(c.scenario).find("silent") == std::string::npos &&
                          std::string(c.scenario) != "network no-ack";
        if (init)
            Net().NetInit();
        // Drops the frames of the initialising, so the pair checked below comes from the operation
        // itself.
        sim->stand.ClearAccesses();
        const std::int64_t start = sim->clock.NowNs();
        EXPECT_EQ(ErrorText([&] { c.act(Net()); }), c.error);
        const auto frames = Wire();
        // Guards the indexing below. There may be more than two, as a request sends good frames
        // before the one that is refused.
        ASSERT_GE(frames.size(), 2u);
        const WireFrame& last = frames.back();
        EXPECT_FALSE(last.acknowledged);
        EXPECT_EQ(frames[frames.size() - 2].sent, last.sent) << "the same frame again";
        EXPECT_FALSE(frames[frames.size() - 2].acknowledged);
        // Two attempts, each with its pause after the frame and 100 ms of sleep.
        EXPECT_GE(sim->clock.NowNs() - start, 2 * (20'000'000 + 100'000'000));
        ExpectIdle();
    }
}

TEST_F(NetFixture, ProbeTellsWhetherTheControllerAnswersAndNothingMore)
{
    Build("network silent");
    const std::int64_t start = sim->clock.NowNs();
    EXPECT_FALSE(Net().NetProbe());
    EXPECT_EQ(Wire().size(), 2u);
    // Two attempts of 20 ms pause and 100 ms sleep make 240 ms; the bits of both frames fit into
    // the 20 ms left up to the upper limit.
    EXPECT_GE(sim->clock.NowNs() - start, 240'000'000);
    EXPECT_LT(sim->clock.NowNs() - start, 260'000'000);
    EXPECT_TRUE(shell.log.empty());

    Build();
    EXPECT_TRUE(Net().NetProbe());
    // A controller that answers is asked once; the second attempt is made only after a failure.
    EXPECT_EQ(Wire().size(), 1u);
    EXPECT_TRUE(shell.log.empty());
}

TEST_F(NetFixture, ALengthBelowTheBytesSentFailsAtOnceWithoutASecondAttempt)
{
    Build();
    const std::int64_t start = sim->clock.NowNs();
    const std::uint8_t frame[] = {0x11, 0x00};
    EXPECT_FALSE(Net().NetExchange(frame, {}, 2));
    // NetClock lowered (read, write) and nothing else; no time passed.
    EXPECT_EQ(sim->stand.Accesses(), (std::vector<Access> {{false, 0x37A, 0x08}, {true, 0x37A, 0x08}}));
    EXPECT_EQ(sim->clock.NowNs(), start);
}

TEST_F(NetFixture, AReceivedWordOfAnotherLengthIsRefusedAndNotAcknowledged)
{
    Build("network answer 1234\nnetwork wrong-length 2");
    Net().NetInit();
    sim->stand.ClearAccesses();
    // The controller sends 02 where the station expects 01 as the first byte. The frame itself was
    // acknowledged on the wire, so this is no matter for a retry: the request ends with the error
    // and C2 00 is not sent.
    EXPECT_EQ(ErrorText([&] { Net().NetRequest(0x0100); }), "Неправильная длина ответа УОО");
    auto frames = Wire();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), (WireFrame {{0x44}, {0x02, 0x34, 0x12}, true}));

    // The same word with the right length, to show that the length alone was the reason for the
    // refusal.
    Build("network answer 1234");
    Net().NetInit();
    sim->stand.ClearAccesses();
    EXPECT_EQ(Net().NetRequest(0x0100), 0x1234);
    frames = Wire();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2], (WireFrame {{0x44}, {0x01, 0x34, 0x12}, true}));
    EXPECT_EQ(frames.back(), (WireFrame {{0xC2, 0x00}, {}, true}));
}

TEST_F(NetFixture, ARequestWithoutAnswerGivesZeroAfterThirtyPollsAndPumpsOnlyWhenAsked)
{
    for (const bool pump : {false, true}) {
        SCOPED_TRACE(pump);
        Build("network lose every 1");
        Net().NetInit();
        sim->stand.ClearAccesses();
        // Set after Build, which makes a new station with a state of its own.
        station->State().FPumpMessages = pump;
        // The shell and its count live on through both rounds, so the difference is compared.
        const int pumpsBefore = shell.pumps;
        const std::int64_t start = sim->clock.NowNs();
        // Running out of polls is no error: the request returns 0 and throws nothing, so its
        // caller has to treat 0 as no answer.
        EXPECT_EQ(Net().NetRequest(0x0100), 0);
        const std::int64_t took = sim->clock.NowNs() - start;
        const auto frames = Wire();
        // One frame for the request and thirty for the status. No receive or acknowledge frame
        // follows, because no poll showed 0x10.
        ASSERT_EQ(frames.size(), 31u);
        for (std::size_t i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], (WireFrame {{0x22}, {0x00}, true}));
        // 30 pauses of 50 ms, each followed by a status frame: some 2.2 s.
        EXPECT_GT(took, 2'200'000'000);
        EXPECT_LT(took, 2'300'000'000);
        EXPECT_EQ(shell.pumps - pumpsBefore, pump ? 30 : 0);
    }
}

TEST_F(NetFixture, InitLeavesTheControllerAHundredMillisecondsAfterTheReset)
{
    Build();
    Net().NetInit();
    // The controller's own record is used here, because the port accesses carry no times.
    const auto frames = sim->netController.Wire().Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].sent, Bytes {0x91});
    EXPECT_EQ(frames[1].sent, (Bytes {0xB3, 0x71, 0x05}));
    EXPECT_TRUE(frames[0].acknowledged);
    EXPECT_TRUE(frames[1].acknowledged);
    // The pause after the reset frame (200 waits), the 100 ms sleep, then the first bit's
    // half bit before its edge.
    const std::int64_t gap = frames[1].startNs - frames[0].endNs;
    // 200 waits of just over 100 us are a little more than 20 ms; with the sleep of 100 ms and a
    // half bit of 0.1 ms the gap comes just above 120.1 ms. The upper limit leaves room for the
    // excess of each wait, but not for another pause.
    EXPECT_GT(gap, 120'100'000);
    EXPECT_LT(gap, 121'000'000);
}

TEST_F(NetFixture, AFirstAttemptRefusedIsCarriedByTheSecond)
{
    Build("network no-ack once");
    Net().NetInit();
    Net().NetReadVersion();
    EXPECT_EQ(Net().NetRequest(0x0100), 0x8100);
    EXPECT_EQ(shell.log, (std::vector<std::string> {"Сетевой контроллер настроен", "Версия сетевого контроллера 23"}));
    // Every frame twice: refused, then taken; the reply bytes come both times.
    const auto frames = Wire();
    // The seven frames as they would go out without refusals: two for the initialising, one for
    // the version and four for the request. The version byte 0x17 is the 23 in the log.
    const std::vector<WireFrame> once {
        {{0x91}, {}, true},        {{0xB3, 0x71, 0x05}, {}, true}, {{0x12}, {0x17}, true},
        {{0xD4, 0x6F, 0x00, 0x01}, {}, true}, {{0x22}, {0x10}, true}, {{0x44}, {0x01, 0x00, 0x81}, true},
        {{0xC2, 0x00}, {}, true},
    };
    ASSERT_EQ(frames.size(), 2 * once.size());
    for (std::size_t i = 0; i < once.size(); ++i) {
        SCOPED_TRACE(i);
        WireFrame refused = once[i];
        refused.acknowledged = false;
        // Attempt pairs lie next to each other, the refused one at 2 * i and the good one after
        // it, so a retry must follow at once, before any other frame.
        EXPECT_EQ(frames[2 * i], refused);
        EXPECT_EQ(frames[2 * i + 1], once[i]);
    }
    // The station kept to the controller's quiet times and read every bit when it held.
    const NetWire::Counters& count = sim->netController.Wire().Count();
    // Seven of the fourteen frames were taken, one for each entry of the list, so no frame was
    // sent again after it had been accepted.
    EXPECT_EQ(count.acknowledged, once.size());
    EXPECT_EQ(count.tooSoon, 0u);
    EXPECT_EQ(count.earlyReads, 0u);
}

TEST_F(NetFixture, TheLinkTestPassesThroughTheRetryOfEveryFrame)
{
    Build("network no-ack once");
    station->Execute(TActionId::ActTNet);
    EXPECT_EQ(shell.ResultText(TResultLabel::STNet), "Верно");
    // The verdict alone would hide a wait cut short and made good by the retry; the counters show
    // that none was.
    EXPECT_EQ(sim->netController.Wire().Count().tooSoon, 0u);
    EXPECT_EQ(sim->netController.Wire().Count().earlyReads, 0u);
}

// A controller that keeps sending whatever it is given: status 0x80 at every poll.
class BusyController final : public StandNetLines, private NetFrames {
public:
    // Hands itself to the wire as the source of replies. The base is private because only the wire
    // calls those methods.
    explicit BusyController(Clock& clock) : wire_(clock, *this) {}
    void LinesChanged(std::uint8_t data, std::uint8_t control) override
    {
        // Bit 0 of the data register is NetData and bit 0 of the control register NetClock; the
        // other outputs do not concern the controller.
        wire_.LinesChanged((data & 1) != 0, (control & 1) != 0);
    }
    bool ReadReply() override { return wire_.ReadReply(); }
    NetWire& Wire() { return wire_; }

private:
    // The bytes that follow the command byte: 0xD4 carries three, such as 6F 00 55 for the word
    // 0x5500. The status command 0x22 has none.
    int ParametersOf(std::uint8_t command) override { return command == 0xD4 ? 3 : 0; }
    // As many bytes as the frame asks for, all 0x80, so no status ever shows the controller free.
    Bytes Reply(const Bytes&, std::size_t count) override { return Bytes(count, 0x80); }
    bool Complete(const Bytes&) override { return true; }
    bool Answers() override { return true; }

    NetWire wire_;
};

// The station's stand and network controller on a bare port, without the rest of the station.
struct BenchStand {
    // The order of the members matters: the stand is built on the port, the clock and the state,
    // and the controller's protocol on the stand, so each must exist before the next.
    VirtualClock clock;
    VirtualStand port;
    ScriptedShell shell;
    StationState state;
    Stand stand {port, clock, state.FLptBase, state.FNsPerTick};
    NetController net {stand, clock, shell, state};

    // The frequency is how fast the counter really runs, the other value how long the station
    // believes a tick lasts. Setting them apart lets a test make the station's waits too short.
    BenchStand(std::int64_t frequency, std::int64_t nsPerTick) : clock(frequency) { state.FNsPerTick = nsPerTick; }

    // Called from the constructors of the derived benches, since the controller is a member there
    // and does not exist yet while this base is being built. It is attached before StandInit, so
    // that it is on the lines from the start.
    void Wire(StandNetLines& controller)
    {
        port.AttachNetController(&controller);
        port.OpenDriver();
        stand.StandInit();
    }
};

struct BusyBench : BenchStand {
    BusyController controller {clock};

    explicit BusyBench(std::int64_t nsPerTick) : BenchStand(VirtualClock::kDefaultFrequency, nsPerTick)
    {
        Wire(controller);
    }
};

// The virtual station's controller on a counter of 10 MHz, where every Delay100us lasts
// barely more than its 100 us, so a wait the station left out shows at once.
struct TightBench : BenchStand {
    NetworkScript script;
    UnitSupply supply {clock, port, script};
    PowerLine line {port, supply, script};
    VirtualNetController controller {clock, line, script};

    // At 10 MHz a tick is exactly 100 ns, so the station's belief and the counter agree without
    // any rounding to hide behind.
    TightBench() : BenchStand(10'000'000, 100) { Wire(controller); }
};

TEST(NetControllerTiming, SendReturnsWithoutErrorWhenTheControllerStaysBusyThroughTwelvePolls)
{
    BusyBench bench(279);
    EXPECT_NO_THROW(bench.net.NetSend(0x5500));
    const auto frames = bench.controller.Wire().Frames();
    // The transmit frame and twelve status frames. A controller that stays busy is no error for
    // NetSend: it stops polling and returns.
    ASSERT_EQ(frames.size(), 13u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].sent, Bytes {0x22});
        EXPECT_EQ(frames[i].reply, Bytes {0x80});
    }
}

TEST(NetControllerTiming, AStationThatShortensTheHalfBitIsRefused)
{
    // Ticks counted twice their length: every wait ends after some 50 us.
    BusyBench fast(558);
    EXPECT_FALSE(fast.net.NetProbe());
    // The probe tried twice, and the second attempt is as fast as the first, so both are refused.
    ASSERT_EQ(fast.controller.Wire().Frames().size(), 2u);
    for (const NetWire::Frame& f : fast.controller.Wire().Frames()) {
        EXPECT_TRUE(f.tooFast);
        EXPECT_LT(f.shortestHalfBitNs, 100'000);
    }
    EXPECT_EQ(fast.controller.Wire().Count().tooFast, 2u);

    // The same bench with the right length of a tick: one frame, taken at once, which shows that
    // nothing but the timing failed above.
    BusyBench right(279);
    EXPECT_TRUE(right.net.NetProbe());
    EXPECT_EQ(right.controller.Wire().Count().acknowledged, 1u);
}

TEST(NetControllerTiming, EveryWaitHoldsOnACounterWithoutSlack)
{
    // Version, request and send together pass through the different waits: half bits, reply
    // reading, the pause after a frame and the one after the reset.
    TightBench bench;
    bench.net.NetInit();
    bench.net.NetReadVersion();
    EXPECT_EQ(bench.net.NetRequest(0x0100), 0x8100);
    bench.net.NetSend(0x5500);
    const NetWire::Counters& count = bench.controller.Wire().Count();
    // Every frame was taken at the first attempt. Without this check a wait that was too short
    // could be covered up by the retry.
    EXPECT_EQ(count.acknowledged, count.frames);
    EXPECT_EQ(count.tooFast, 0u);
    EXPECT_EQ(count.tooSoon, 0u);
    EXPECT_EQ(count.earlyReads, 0u);
    // Each wait is 1002 ticks of 100 ns; the controller saw no half bit shorter.
    for (const NetWire::Frame& f : bench.controller.Wire().Frames())
        EXPECT_EQ(f.shortestHalfBitNs, 100'200);
}

}  // namespace
