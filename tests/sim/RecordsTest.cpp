// The records the simulated devices keep for the tests: off in the virtual station, and
// never longer than their limit, so a station left polling for hours keeps its memory.
#include "UnitWire.h"
#include "sim/Recorder.h"
#include "sim/station/VirtualStation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Recorder, KeepsTheLatestEntriesUpToItsLimit)
{
    Recorder<int> record(true, 3);
    for (int i = 1; i <= 5; ++i)
        record.Add(i);
    EXPECT_EQ(record.Entries(), (std::vector<int> {3, 4, 5}));
    EXPECT_EQ(record.Dropped(), 2u);

    record.SetOn(false);
    record.Add(6);
    EXPECT_EQ(record.Entries(), (std::vector<int> {3, 4, 5}));
    record.SetLimit(1);
    EXPECT_EQ(record.Entries(), (std::vector<int> {5}));
}

// A poll every 50 ms, the way the station waits for an operation, for ten minutes of
// virtual time: 12 000 exchanges, 240 000 relayed bytes.
TEST(VirtualStationRecords, AreOffSoALongRunKeepsNothing)
{
    VirtualStation sim;
    std::vector<std::uint8_t> reply;
    const std::int64_t end = sim.clock.NowNs() + 10LL * 60 * 1'000'000'000;
    std::uint64_t relays = 0;
    while (sim.clock.NowNs() < end) {
        for (const std::uint8_t byte : SymbolBytes(0x0000)) {
            sim.programmer.Receive('u', sim.clock.NowNs(), reply);
            sim.programmer.Receive(byte, sim.clock.NowNs(), reply);
            ++relays;
        }
        sim.stand.GetPortByte(static_cast<std::uint16_t>(sim.stand.Base() + 1));
        sim.clock.Sleep(50);
    }
    EXPECT_EQ(sim.programmer.CommandCount(), relays);
    EXPECT_TRUE(sim.programmer.Commands().empty());
    EXPECT_TRUE(sim.unit.Commands().empty());
    EXPECT_TRUE(sim.stand.Accesses().empty());
}

TEST(VirtualUnitRecord, SwitchedOnItKeepsOnlyTheLatestCommandsOfALongRun)
{
    VirtualClock clock;
    VirtualUnit unit(clock);
    unit.SetLogLimit(100);
    UnitWire wire(unit, clock);
    const std::int64_t end = clock.NowNs() + 10LL * 60 * 1'000'000'000;
    int polls = 0;
    while (clock.NowNs() < end) {
        ASSERT_TRUE(wire.Exchange(0x0000));
        ++polls;
        clock.Sleep(50);
    }
    EXPECT_GT(polls, 8'000);  // an exchange of twenty relays, then the pause
    EXPECT_EQ(unit.Count().exchanges, static_cast<std::uint64_t>(polls));
    const auto log = unit.Commands();
    ASSERT_EQ(log.size(), 100u);
    EXPECT_GT(log.back().atNs, end - 100'000'000);  // the last poll is among them
}

}  // namespace
