// The stand's register map, the read-modify-write rule and the busy-wait timing.
#include "sim/clock/VirtualClock.h"
#include "sim/stand/VirtualStand.h"
#include "stand/Stand.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives Stand against a simulated port and clock, then compares recorded accesses, register
// contents, input readings and elapsed ticks with fixed values. Tests on the fixture start from an
// opened driver and an initialised stand, with data 0x01, control 0x08 and an empty access record,
// so they see only what they cause themselves. The members are declared in the order they are
// needed: stand is built last from the other four. The driver and delay tests build their own
// objects, since they need a closed driver or another clock frequency.
struct StandFixture : ::testing::Test {
    VirtualClock clock;
    VirtualStand port;
    std::uint16_t base = 0x378;
    std::int64_t nsPerTick = 279;
    Stand stand{port, clock, base, nsPerTick};

    void SetUp() override
    {
        // Must come before StandInit: with the driver closed, the initial writes would change
        // nothing.
        port.OpenDriver();
        stand.StandInit();
        // Drops the accesses made by StandInit, so that a test can count its own from zero.
        port.ClearAccesses();
    }
};

using Access = VirtualStand::Access;

TEST_F(StandFixture, InitMakesSixAccessesInOrderAndLeavesIdleRegisters)
{
    // A fresh port is used because the fixture has already cleared its own record of the
    // initialisation.
    VirtualStand fresh;
    fresh.OpenDriver();
    Stand s{fresh, clock, base, nsPerTick};
    s.StandInit();
    // Two plain writes, then four read-and-write pairs, ten entries in all. A read entry holds the
    // value read, a write entry the value written. A pair is recorded even when its bit already
    // has the wanted state, as with the last one, which writes 0x01 over 0x01.
    const std::vector<Access> expected = {
        {true, 0x378, 0x00},  {true, 0x37A, 0x00},                        // whole registers
        {false, 0x37A, 0x00}, {true, 0x37A, 0x08},                        // control bit 3 set
        {false, 0x37A, 0x08}, {true, 0x37A, 0x08},                        // NetClock low
        {false, 0x378, 0x00}, {true, 0x378, 0x01},                        // NetData high
        {false, 0x378, 0x01}, {true, 0x378, 0x01},                        // attenuation off
    };
    EXPECT_EQ(fresh.Accesses(), expected);
    EXPECT_EQ(fresh.Data(), 0x01);
    EXPECT_EQ(fresh.Control(), 0x08);
}

// The expected values are whole registers, counted from the idle 0x01 and 0x08, so a disturbed
// neighbouring bit fails the case too. Load on, for example, gives 0x01 | 0x20 = 0x21.
struct RegisterCase {
    const char* what;
    std::function<void(Stand&)> act;
    std::uint8_t data;
    std::uint8_t control;
};

TEST_F(StandFixture, OutputsChangeOnlyTheirOwnBits)
{
    const RegisterCase cases[] = {
        {"loops to 0 Ohm", [](Stand& s) { s.StandSetLoops0Ohm(true); }, 0x07, 0x04},
        {"loops back", [](Stand& s) { s.StandSetLoops0Ohm(true); s.StandSetLoops0Ohm(false); }, 0x01, 0x08},
        {"relay test on", [](Stand& s) { s.StandSetRelayTest(true); }, 0x09, 0x08},
        {"attenuation on", [](Stand& s) { s.StandSetAttenuation(true); }, 0x11, 0x08},
        {"load on", [](Stand& s) { s.StandSetLoad12V(true); }, 0x21, 0x08},
        {"load on and off", [](Stand& s) { s.StandSetLoad12V(true); s.StandSetLoad12V(false); }, 0x01, 0x08},
        {"load off keeps attenuation and loops",
         [](Stand& s) {
             // Data goes 0x01, 0x11 with attenuation, 0x17 with the loops, 0x37 with the load, and
             // back to 0x17: switching the load off clears bit 5 alone.
             s.StandSetAttenuation(true);
             s.StandSetLoops0Ohm(true);
             s.StandSetLoad12V(true);
             s.StandSetLoad12V(false);
         },
         0x17, 0x04},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts both registers back to idle, so no row depends on the outputs left by the row
        // before.
        stand.StandInit();
        c.act(stand);
        EXPECT_EQ(port.Data(), c.data);
        EXPECT_EQ(port.Control(), c.control);
    }
}

TEST_F(StandFixture, LoopsSwitchInTheirFixedOrder)
{
    // Starting from 0x01 and 0x08, data bit 1 is set (0x03), then control bit 2 (0x0C), then data
    // bit 2 (0x07), and last control bit 3 is cleared (0x04).
    stand.StandSetLoops0Ohm(true);
    std::vector<Access> writes;
    for (const Access& a : port.Accesses())
        if (a.write)
            writes.push_back(a);
    const std::vector<Access> expected = {
        {true, 0x378, 0x03}, {true, 0x37A, 0x0C}, {true, 0x378, 0x07}, {true, 0x37A, 0x04}};
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(port.Accesses().size(), 8u);  // every change is its own read and write
}

TEST_F(StandFixture, InputsReadTheirStatusBits)
{
    // Bit 7 is the ind input and bit 6 the phone relay. 0x7F and 0xBF each clear one of them and
    // set all the others, which shows that the remaining bits are ignored.
    struct {
        std::uint8_t status;
        bool ind;
        bool phone;
    } cases[] = {{0x80, true, false}, {0x7F, false, true}, {0x40, false, true}, {0xBF, true, false}, {0x00, false, false}};
    for (const auto& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(static_cast<int>(c.status));
        port.SetStatus(c.status);
        EXPECT_EQ(stand.StandReadInd(), c.ind);
        EXPECT_EQ(stand.StandReadPhoneRelay(), c.phone);
    }
}

TEST_F(StandFixture, FollowsTheBaseAddressAtEveryAccess)
{
    VirtualStand at278(0x278);
    at278.OpenDriver();
    Stand s{at278, clock, base, nsPerTick};
    // Changed after s was built with 0x378: a Stand that had copied the address would still write
    // there, and the data register at 0x278 would not become 0x01.
    base = 0x278;
    s.StandInit();
    EXPECT_EQ(at278.Data(), 0x01);
    for (const Access& a : at278.Accesses())
        EXPECT_TRUE(a.port >= 0x278 && a.port <= 0x27A);
}

// Only an open driver reaches the port: before it is opened, after it is closed and on a
// machine without it, reads give 0xFF and writes change nothing.
TEST(VirtualStandDriver, OnlyAnOpenDriverReachesTheRegisters)
{
    const struct {
        const char* what;
        std::function<void(VirtualStand&)> driver;
        bool reaches;
    } cases[] = {
        {"open", [](VirtualStand& p) { p.OpenDriver(); }, true},
        {"never opened", [](VirtualStand&) {}, false},
        {"closed again", [](VirtualStand& p) { p.OpenDriver(); p.CloseDriver(); }, false},
        {"no driver on the machine", [](VirtualStand& p) { p.SetDriverPresent(false); p.OpenDriver(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualStand port;
        // Sets the input side of the port, not a register write, so it can precede the driver
        // step; it is the 0x80 read from 0x379 below.
        port.SetInd(true);
        c.driver(port);
        port.SetPortByte(0x378, 0x12);
        port.SetPortByte(0x37A, 0x04);
        EXPECT_EQ(port.GetPortByte(0x378), c.reaches ? 0x12 : 0xFF);
        EXPECT_EQ(port.GetPortByte(0x379), c.reaches ? 0x80 : 0xFF);
        EXPECT_EQ(port.GetPortByte(0x37A), c.reaches ? 0x04 : 0xFF);
        // Looks at the data register without GetPortByte: a read of 0xFF alone would not tell
        // whether the write of 0x12 had been dropped.
        EXPECT_EQ(port.Data(), c.reaches ? 0x12 : 0xFF);
    }
}

struct DelayCase {
    std::int64_t frequency;
    std::int64_t nsPerTick;
    std::int64_t ticksAtReturn;  // ticks between the start reading and the last one
};

TEST(StandDelay, ReturnsAtTheFirstReadingPast100us)
{
    // The wait ends only when the elapsed time exceeds 100 000 ns. At 1000 ns per tick, 100 ticks
    // are exactly 100 000 and not enough, hence 101; at 1 ns per tick it takes 100 001.
    const DelayCase cases[] = {
        {3'579'545, 279, 359},          // 358 ticks are 99 882 ns, 359 are 100 161 ns
        {2'400'000'000, 1, 100'001},    // faster than 1 GHz: a tick counts as 1 ns
        {1'000'000, 1000, 101},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.frequency);
        VirtualClock clock(c.frequency);
        VirtualStand port;
        std::uint16_t base = 0x378;
        std::int64_t nsPerTick = c.nsPerTick;
        Stand stand{port, clock, base, nsPerTick};
        const std::int64_t start = clock.Ticks();
        stand.Delay100us();
        // Each reading costs one tick: the start reading is at `start`, the last at the
        // returned count.
        EXPECT_EQ(clock.Ticks() - start - 1, c.ticksAtReturn);
        // Both ends count as readings: 359 ticks of waiting mean readings at start + 0 to start +
        // 359, which is 360.
        EXPECT_EQ(static_cast<std::int64_t>(clock.CounterReads()), c.ticksAtReturn + 1);
    }
}

}  // namespace
