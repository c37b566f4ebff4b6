// The scenario word "network" and what it sets up: the power line's losses, the operator
// at the unit's supply and the unit's checks that need the load relay; and what the
// network controller refuses of a station that gets the link's timing wrong.
#include "platform/StationError.h"
#include "sim/clock/VirtualClock.h"
#include "sim/controller/VirtualNetController.h"
#include "sim/power/PowerLine.h"
#include "sim/power/UnitSupply.h"
#include "sim/scenario/Scenario.h"
#include "sim/unit/UnitOperations.h"
#include "tests/support/StationErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Each scenario is compared as a whole NetworkScript with a default one that has just the named
// fields changed, so a statement that also disturbs another field fails its case. The empty
// scenario pins the defaults themselves.
TEST(NetworkScenario, EachStatementSetsItsPart)
{
    const struct {
        const char* text;
        // Changes a default script instead of listing every field, so a field added to
        // NetworkScript needs no edit in the existing rows.
        std::function<void(NetworkScript&)> expect;
    } cases[] = {
        {"", [](NetworkScript&) {}},
        {"network silent", [](NetworkScript& n) { n.silent = true; }},
        {"network no-ack", [](NetworkScript& n) { n.noAcknowledge = NetFrameKind::Any; }},
        {"network no-ack Acknowledge", [](NetworkScript& n) { n.noAcknowledge = NetFrameKind::Acknowledge; }},
        {"network no-ack once", [](NetworkScript& n) { n.noAcknowledge = NetFrameKind::Any, n.noAcknowledgeOnce = true; }},
        {"network no-ack once transmit",
         [](NetworkScript& n) { n.noAcknowledge = NetFrameKind::Transmit, n.noAcknowledgeOnce = true; }},
        {"network version 0xC8", [](NetworkScript& n) { n.version = 0xC8; }},
        {"network version 18", [](NetworkScript& n) { n.version = 18; }},
        {"network wrong-length", [](NetworkScript& n) { n.receivedLength = 2; }},
        {"network wrong-length 0", [](NetworkScript& n) { n.receivedLength = 0; }},
        {"network answer 0000", [](NetworkScript& n) { n.answer = 0; }},
        {"network lose every 5\nnetwork lose after 40", [](NetworkScript& n) { n.loseEvery = 5, n.loseAfter = 40; }},
        {"network lose share 22%", [](NetworkScript& n) { n.loseSharePercent = 22; }},
        {"network lose share 7", [](NetworkScript& n) { n.loseSharePercent = 7; }},
        {"network attenuation 30%", [](NetworkScript& n) { n.attenuationLossPercent = 30; }},
        {"network supply never", [](NetworkScript& n) { n.supplyOffAfterMs = kNetNever; }},
        {"network supply off-after 1.5 s on-after never",
         [](NetworkScript& n) { n.supplyOffAfterMs = 1500, n.supplyOnAfterMs = kNetNever; }},
        {"network supply on-after 10s  # slow operator", [](NetworkScript& n) { n.supplyOnAfterMs = 10'000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NetworkScript expected;
        c.expect(expected);
        EXPECT_EQ(ParseScenario(c.text).network, expected);
    }
}

// The whole message is compared, including the line number, which counts from 1. For a repeated
// statement the number in front is that of the repetition, and the text names the line where the
// statement first stood.
TEST(NetworkScenario, BadLinesAreRefusedWithTheirReason)
{
    const std::string p = "Ошибка в сценарии, строка ";
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"network", p + "1: после \"network\" ожидается silent, no-ack, version, wrong-length, answer, lose, attenuation или supply"},
        {"network loud", p + "1: после \"network\" ожидается silent, no-ack, version, wrong-length, answer, lose, attenuation или supply, а не \"loud\""},
        {"network silent now", p + "1: лишнее слово \"now\" в конце строки"},
        {"network silent\nnetwork silent", p + "2: \"network silent\" уже указано в строке 1"},
        {"network no-ack ping", p + "1: после \"no-ack\" ожидается once или кадр: version, status, receive, reset, configuration, acknowledge или transmit, а не \"ping\""},
        {"network no-ack once ping", p + "1: после \"once\" ожидается кадр: version, status, receive, reset, configuration, acknowledge или transmit, а не \"ping\""},
        {"network no-ack status once", p + "1: лишнее слово \"once\" в конце строки"},
        {"network no-ack\nnetwork no-ack once", p + "2: \"network no-ack\" уже указано в строке 1"},
        {"network version 300", p + "1: после \"version\" ожидается байт: число от 0 до 255 или от 0x00 до 0xFF, а не \"300\""},
        {"network wrong-length 1", p + "1: длина 1 правильная; после \"wrong-length\" ожидается другая длина"},
        {"network lose 3", p + "1: после \"lose\" ожидается every, share или after, а не \"3\""},
        {"network lose every 0", p + "1: после \"every\" ожидается номер пакета от 1 до 1000000, а не \"0\""},
        {"network lose share 101%", p + "1: после \"share\" ожидается доля в процентах от 0 до 100, например 20%, а не \"101%\""},
        {"network lose share %", p + "1: после \"share\" ожидается доля в процентах от 0 до 100, например 20%, а не \"%\""},
        {"network lose after 3\nnetwork lose after 4", p + "2: \"network lose after\" уже указано в строке 1"},
        {"network attenuation", p + "1: после \"attenuation\" ожидается доля в процентах от 0 до 100, например 20%"},
        {"network supply", p + "1: после \"supply\" ожидается off-after, on-after или never"},
        {"network supply off-after 2s off-after 3s", p + "1: свойство \"off-after\" указано дважды"},
        {"network supply soon", p + "1: неизвестное свойство \"soon\" питания; ожидается off-after, on-after или never"},
        {"network supply never please", p + "1: лишнее слово \"please\" в конце строки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorText([&] { ParseScenario(c.text); }), c.message);
    }
}

// The clock, stand and script are declared ahead of the supply and the line that are built from
// them, so they are also destroyed after them. Keep this order when adding members.
struct LineBench {
    VirtualClock clock {1'000'000'000};
    VirtualStand stand;
    NetworkScript script;
    std::unique_ptr<UnitSupply> supply;
    std::unique_ptr<PowerLine> line;

    // Keeps only the network part of the parsed scenario. A scenario with just unit statements is
    // accepted here and leaves the network at its defaults; a test that needs the unit's part has
    // to parse the text again.
    explicit LineBench(const std::string& scenario) : script(ParseScenario(scenario).network)
    {
        stand.OpenDriver();
        supply = std::make_unique<UnitSupply>(clock, stand, script);
        line = std::make_unique<PowerLine>(stand, *supply, script);
    }

    // The requests (from 1) whose answer was lost, out of n; the attenuation in from `attenuatedFrom`.
    std::vector<int> Lost(int n, int attenuatedFrom = 0)
    {
        std::vector<int> lost;
        stand.OpenDriver();
        for (int k = 1; k <= n; ++k) {
            // Bit 4 (0x10) puts the attenuation in, while bit 0 stays set in both values. The test
            // against 0 is needed because k >= 0 holds for every request, and the default would
            // otherwise attenuate them all.
            stand.SetPortByte(0x378, attenuatedFrom != 0 && k >= attenuatedFrom ? 0x11 : 0x01);
            // An empty result means that no answer came back. The clock does not move between
            // requests, so the losses depend on the count of requests and not on time.
            if (!line->Carry(0x0100, clock.NowNs()))
                lost.push_back(k);
        }
        return lost;
    }
};

// Losses are counted out, not drawn at random, which is why exact request numbers can be expected:
// a share of 10% loses the same requests as "every 10", and "after 47" still answers request 47.
TEST(PowerLine, LossesFallWhereTheScenarioPutsThem)
{
    EXPECT_EQ(LineBench("").Lost(50), std::vector<int> {});
    EXPECT_EQ(LineBench("network lose every 10").Lost(50), (std::vector<int> {10, 20, 30, 40, 50}));
    EXPECT_EQ(LineBench("network lose after 47").Lost(50), (std::vector<int> {48, 49, 50}));
    EXPECT_EQ(LineBench("network lose share 10%").Lost(50), (std::vector<int> {10, 20, 30, 40, 50}));
    // 22% of 50 requests is exactly 11. Only the number is checked here, not which requests they
    // are.
    EXPECT_EQ(LineBench("network lose share 22%").Lost(50).size(), 11u);
    // The attenuation is in for requests 7 to 10. Half of those four are lost, 8 and 10, while the
    // six before them all get their answers.
    EXPECT_EQ(LineBench("network attenuation 50%").Lost(10, 7), (std::vector<int> {8, 10}));
    // Words that are no request are carried, never answered.
    LineBench bench("");
    EXPECT_FALSE(bench.line->Carry(0x5500, 0));
    // The answer's time is reckoned from the time passed in, here 1'000 ns, and not from the
    // bench's clock, which stands at 1'000'000'000 ns.
    const auto answer = bench.line->Carry(0x0100, 1'000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->word, 0x8100);
    EXPECT_EQ(answer->atNs, 1'000 + PowerLine::kAnswerDelayNs);
}

// Both switchings are checked 1 ns before they are due and again at the exact moment, so a shift
// of a single nanosecond in either fails the test.
TEST(UnitSupply, TheOperatorSwitchesOffAndOnAfterTheSupplyCheckStarts)
{
    LineBench bench("network supply off-after 2s on-after 5s");
    UnitOperations unit(bench.clock, {});
    unit.SetSurroundings(bench.supply.get());
    const std::int64_t s = 1'000'000'000;
    EXPECT_EQ(unit.Execute(0x3900), 0x5039);
    bench.clock.AdvanceNs(2 * s - 1);
    EXPECT_TRUE(bench.supply->Powered());
    bench.clock.AdvanceNs(1);
    EXPECT_FALSE(bench.supply->Powered());
    EXPECT_EQ(unit.Status(), 0x5039);
    // The on-after time runs from the switching off, not from the start of the check: the supply
    // goes at 2 s and returns at 2 + 5 = 7 s. Until then the unit keeps reporting the same waiting
    // status, 0x5039.
    bench.clock.AdvanceNs(5 * s - 1);
    EXPECT_FALSE(bench.supply->Powered());
    EXPECT_EQ(unit.Status(), 0x5039);
    bench.clock.AdvanceNs(1);
    EXPECT_TRUE(bench.supply->Powered());
    // The unit has seen the supply go and come back: its check is over.
    EXPECT_EQ(unit.Status(), 0x2000);
}

// Covers three ways in which the operator has nothing to do: the unit's command is given no time,
// the scenario says never, or the check is aborted. In each the supply has to stay on for the 20
// seconds that follow.
TEST(UnitSupply, NoSwitchingWhenTheTestHasGoneOnWithoutThePrompt)
{
    const std::int64_t s = 1'000'000'000;
    for (const char* scenario : {"unit 3900 time 0", "network supply never", ""}) {
        SCOPED_TRACE(scenario);
        LineBench bench(scenario);
        // The bench has kept only the network part, so the scenario is parsed a second time for
        // the unit's commands.
        UnitOperations unit(bench.clock, ParseScenario(scenario).unit.commands);
        unit.SetSurroundings(bench.supply.get());
        unit.Execute(0x3900);
        if (std::string(scenario).empty()) {
            bench.clock.AdvanceNs(s);
            // This comes 1 s into the check. A switching already planned when the check started
            // must be dropped, or the supply would go off during the loop below.
            unit.Execute(0x0900);  // aborted before the operator switched anything
        }
        for (int i = 0; i < 20; ++i) {
            bench.clock.AdvanceNs(s);
            EXPECT_TRUE(bench.supply->Powered());
        }
    }
}

TEST(UnitSupply, VoltageChecksFailWithoutTheLoadRelay)
{
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load);
        LineBench bench("");
        bench.stand.OpenDriver();
        // Bit 5 (0x20) is the load relay, and bit 0 is set in both cases, so the relay is the sole
        // difference between the two runs.
        bench.stand.SetPortByte(0x378, load ? 0x21 : 0x01);
        UnitOperations unit(bench.clock, {});
        unit.SetSurroundings(bench.supply.get());
        for (const std::uint16_t word : {0x4500, 0x4501}) {
            unit.Execute(word);
            bench.clock.AdvanceNs(10'000'000'000);
            // The | binds tighter than the ?:, so with the relay in the status must be exactly
            // 0x2000, and without it 0x2000 together with the voltage flag. The 10 s before it let
            // the check finish.
            EXPECT_EQ(unit.Status(), load ? 0x2000 : 0x2000 | UnitSupply::kVoltageAboveNormal);
        }
    }
}

// A station that clocks the controller's frames by hand, as the program does, with the
// waits a test may change into those of a faulty station. Each wait of the program is a
// Delay100us: a little over 100 us.
struct HandStation {
    // The link's limit is 100'000 ns, so this wait clears it by 1 ns, and the 99'999 ns used in a
    // case below misses it by 1 ns.
    static constexpr std::int64_t kWait = 100'001;
    static constexpr std::int64_t kMs = 1'000'000;

    VirtualClock& clock;
    VirtualStand& stand;
    std::int64_t replyReadNs = kWait;        // from NetClock's rise to the reading of a reply bit
    std::int64_t acknowledgeReadNs = kWait;  // ... of the acknowledge, NetClock falling right after
    // 200 waits are 20'000'200 ns, just enough for the controller; 199 waits, 19'900'199 ns, are
    // refused as too soon.
    std::int64_t pauseNs = 200 * kWait;      // after every frame
    std::int64_t retrySleepNs = 100 * kMs;   // after a frame not acknowledged

    // Puts the lines at rest, NetClock low and data high, the same levels that a finished attempt
    // leaves behind.
    HandStation(VirtualClock& c, VirtualStand& s) : clock(c), stand(s)
    {
        Clock(false);
        Data(true);
    }

    // Writes the whole port byte, so it also clears the attenuation bit (0x10) and the load relay
    // bit (0x20). A test cannot hold either of them in while this station is sending.
    void Data(bool level) { stand.SetPortByte(0x378, level ? 0x01 : 0x00); }
    void Clock(bool high) { stand.SetPortByte(0x37A, high ? 0x01 : 0x00); }
    bool Reply() { return (stand.GetPortByte(0x379) & 0x20) != 0; }
    void Wait(std::int64_t ns) { clock.AdvanceNs(ns); }

    // Clocks out the sent bytes, then as many reply bytes as the caller has sized the buffer for,
    // then one acknowledge bit. Nothing stops it early: the reply is filled in even when the frame
    // turns out to be refused.
    bool Attempt(const std::vector<std::uint8_t>& sent, std::vector<std::uint8_t>& reply)
    {
        for (const std::uint8_t byte : sent)
            for (int bit = 0; bit < 8; ++bit) {
                // The lowest bit goes first, so 0x12 is sent as 0, 1, 0, 0, 1, 0, 0, 0. The level
                // is set one wait before NetClock rises and held until it falls.
                Data(((byte >> bit) & 1) != 0);
                Wait(kWait);
                Clock(true);
                Wait(kWait);
                Clock(false);
            }
        Data(true);
        Wait(kWait);
        for (std::uint8_t& byte : reply) {
            // Bits are only ever set below, so without this a second attempt would mix its reply
            // with that of the first.
            byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                Clock(true);
                // The read may come early, but the high half is then filled up to kWait: reading
                // at 99'999 ns leaves 2 ns to wait. A fault thus moves the reading and not the
                // clock's rhythm.
                Wait(replyReadNs);
                if (Reply())
                    byte = static_cast<std::uint8_t>(byte | (1u << bit));
                // NetClock stays high its half bit all the same.
                Wait(std::max<std::int64_t>(kWait - replyReadNs, 0));
                Clock(false);
                Wait(kWait);
            }
        }
        Clock(true);
        Wait(acknowledgeReadNs);
        // The acknowledge is a low level. A line that nobody pulls down reads high and so counts
        // as a refusal, as with the silent controller.
        const bool acknowledged = !Reply();
        Clock(false);
        Wait(pauseNs);
        return acknowledged;
    }

    // Two attempts, as the program makes them.
    bool Exchange(const std::vector<std::uint8_t>& sent, std::vector<std::uint8_t>& reply)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (Attempt(sent, reply))
                return true;
            // Comes on top of the pause that Attempt has already made, so the second attempt
            // starts about 120 ms after the first. The sleep also follows the last refusal, before
            // false is returned.
            Wait(retrySleepNs);
        }
        return false;
    }
};

// The base class is built first, so the line and script exist when the controller takes them. The
// controller is attached last, when the station has already put its lines at rest.
struct ControllerBench : LineBench {
    VirtualNetController controller;
    HandStation station;

    explicit ControllerBench(const std::string& scenario)
        : LineBench(scenario), controller(clock, *line, script), station(clock, stand)
    {
        stand.AttachNetController(&controller);
    }
};

TEST(NetControllerRefuses, AStationOutOfStepWithTheLink)
{
    using Bytes = std::vector<std::uint8_t>;
    constexpr std::int64_t ms = HandStation::kMs;
    const struct {
        const char* what;
        const char* scenario;
        Bytes before;             // a frame the station exchanged just before, if any
        std::int64_t sleepNs;     // the station's own sleep after that frame
        std::function<void(HandStation&)> fault;
        // The station's view and the controller's counts are kept apart because they can disagree:
        // reply bits read early give an acknowledged frame with the wrong version, 0xE8, which is
        // 0x17 with every bit inverted.
        bool seenAcknowledged;    // what the station makes of the version request
        std::uint8_t seenVersion;
        std::size_t attempts;
        // Counted per bit read: eight for a version byte read early, two when the acknowledge is
        // read early in both attempts.
        std::uint64_t earlyReads;
        // Counted per frame. After a refusal the controller needs the pause and 100 ms more, so
        // with a pause of 199 waits the second attempt comes after about 119.9 ms and is counted
        // too.
        std::uint64_t tooSoon;
    } cases[] = {
        {"in step", "", {}, 0, [](HandStation&) {}, true, 0x17, 1, 0, 0},
        {"reply bits read at their edge", "", {}, 0, [](HandStation& s) { s.replyReadNs = 0; }, true, 0xE8, 1, 8, 0},
        {"reply bits read 1 ns early", "", {}, 0, [](HandStation& s) { s.replyReadNs = 99'999; }, true, 0xE8, 1, 8, 0},
        {"acknowledge read without its wait", "", {}, 0, [](HandStation& s) { s.acknowledgeReadNs = 0; }, false,
         0x17, 2, 2, 0},
        // Read too soon, a refusal still never looks like an acknowledge.
        {"acknowledge of a refused frame read without its wait", "network no-ack", {}, 0,
         [](HandStation& s) { s.acknowledgeReadNs = 0; }, false, 0x17, 2, 2, 0},
        {"acknowledge of a silent controller read without its wait", "network silent", {}, 0,
         [](HandStation& s) { s.acknowledgeReadNs = 0; }, false, 0xFF, 2, 2, 0},
        // The pause is short after the refused attempt too, so the second comes too soon as well.
        {"no pause after a frame", "", {0x22}, 0, [](HandStation& s) { s.pauseNs = 0; }, false, 0x17, 2, 0, 2},
        {"one wait short of the pause after a frame", "", {0x22}, 0,
         [](HandStation& s) { s.pauseNs = 199 * HandStation::kWait; }, false, 0x17, 2, 0, 2},
        {"first attempt refused, the second 100 ms after it", "network no-ack once version", {}, 0,
         [](HandStation&) {}, true, 0x17, 2, 0, 0},
        {"first attempt refused, the second 99 ms after it", "network no-ack once version", {}, 0,
         [](HandStation& s) { s.retrySleepNs = 99 * HandStation::kMs; }, false, 0x17, 2, 0, 1},
        {"a frame 100 ms after a reset", "", {0x91}, 100 * ms, [](HandStation&) {}, true, 0x17, 1, 0, 0},
        {"a frame right after a reset's pause", "", {0x91}, 0, [](HandStation&) {}, true, 0x17, 2, 0, 1},
        {"a frame 99 ms after a reset", "", {0x91}, 99 * ms, [](HandStation&) {}, true, 0x17, 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerBench bench(c.scenario);
        // Set before the preceding frame is exchanged, because a shortened pause has to act on the
        // gap between that frame and the version request.
        c.fault(bench.station);
        if (!c.before.empty()) {
            // The low half of the first byte is the length of the whole frame, sent and reply
            // bytes together: 0x22 leaves 2 - 1 = 1 reply byte, 0x91 leaves none. The parentheses
            // matter, since braces would make one element with that value.
            Bytes reply((c.before[0] & 0x0F) - c.before.size());
            ASSERT_TRUE(bench.station.Exchange(c.before, reply));
            bench.clock.AdvanceNs(c.sleepNs);
        }
        // The preceding frame is on the wire's list too and must not count as an attempt. The
        // early and too-soon counts below are totals for the whole bench.
        const std::size_t framesBefore = bench.controller.Wire().Frames().size();
        Bytes version(1);
        EXPECT_EQ(bench.station.Exchange({0x12}, version), c.seenAcknowledged);
        EXPECT_EQ(version[0], c.seenVersion);
        EXPECT_EQ(bench.controller.Wire().Frames().size() - framesBefore, c.attempts);
        EXPECT_EQ(bench.controller.Wire().Count().earlyReads, c.earlyReads);
        EXPECT_EQ(bench.controller.Wire().Count().tooSoon, c.tooSoon);
        for (const NetWire::Frame& f : bench.controller.Wire().Frames())
            EXPECT_FALSE(f.acknowledged && f.tooSoon) << "a frame that came too soon is never carried out";
    }
}

// Checks the effect on the power line and not just the missing acknowledge: a refused transmit
// must not put its word on the line.
TEST(NetControllerRefuses, ATransmitThatCameTooSoonSendsNothing)
{
    ControllerBench bench("");
    std::vector<std::uint8_t> none;
    ASSERT_TRUE(bench.station.Exchange({0x91}, none));
    bench.clock.AdvanceNs(100 * HandStation::kMs);
    ASSERT_TRUE(bench.station.Exchange({0xB3, 0x71, 0x05}, none));
    // Switched on after the setup frames, so that the words recorded are those of the two
    // transmits.
    bench.line->SetRecording(true);
    // The setup frame before this still had its full pause, so the first transmit is on time. It
    // then ends without a pause, which makes the second one too soon.
    bench.station.pauseNs = 0;
    ASSERT_TRUE(bench.station.Attempt({0xD4, 0x6F, 0x00, 0x55}, none));
    EXPECT_FALSE(bench.station.Attempt({0xD4, 0x6F, 0x01, 0x55}, none));
    const auto words = bench.line->Words();
    // The word travels low byte first, so 0x00, 0x55 gives 0x5500. Had the second frame been
    // carried out, 0x5501 would follow it here.
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].word, 0x5500);
}

}  // namespace
