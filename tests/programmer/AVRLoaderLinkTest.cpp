/*
 * Checks the serial link under the loader: when the port is opened and closed, with which
 * settings, and what a failure raises. SPI and SetProgramming open the link on demand, ExecuteCmd
 * needs it open already, and a change of port name or rate closes it, so the next use opens it
 * afresh. Durations come from a virtual clock that advances with wire time, pauses and timeouts,
 * which allows tolerances far below a millisecond. The baud rate is static and shared by all
 * loaders, so the LinkRate tests set it back when they finish.
 */
#include "VirtualProgrammerLoader.h"
#include "sim/station/VirtualStation.h"
#include "tests/support/SystemText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

class LinkTest : public ::testing::Test, public VirtualProgrammerLoader {};

TEST_F(LinkTest, StartsClosedWithTheInitialValues)
{
    TAVRLoader fresh(ports, clock);
    EXPECT_FALSE(fresh.GetActive());
    EXPECT_FALSE(fresh.GetProgramming());
    EXPECT_EQ(fresh.GetPortName(), "");
    EXPECT_EQ(fresh.GetUccType(), ut5v);
    EXPECT_EQ(fresh.GetChipType(), ctUnknown);
    EXPECT_EQ(fresh.GetDeviceCode(), 0);
    EXPECT_FALSE(fresh.GetEraseBeforeWrite());
    EXPECT_FALSE(fresh.GetIgnoreSignature());
    EXPECT_TRUE(fresh.GetFuses().Empty());
    EXPECT_FALSE(fresh.GetOnAVRProgress());
    EXPECT_EQ(ports.OpenCount(kPort), 0);
}

TEST_F(LinkTest, OpeningSetsUpTheLineAs8N2WithDtrOffAndRtsOn)
{
    loader.SetBaudRate(115200);
    loader.SetActive(true);
    ASSERT_TRUE(loader.GetActive());
    const SerialLineSettings line = ports.LastSettings(kPort);
    EXPECT_EQ(line.BaudRate, 115200u);
    EXPECT_EQ(line.DataBits, 8);
    EXPECT_EQ(line.Parity, SerialParity::None);
    EXPECT_EQ(line.StopBits, 2);
    EXPECT_FALSE(ports.Dtr(kPort));
    EXPECT_TRUE(ports.Rts(kPort));
    const SerialTimeouts timeouts = ports.LastTimeouts(kPort);
    EXPECT_EQ(timeouts.ReadIntervalMs, 100u);
    EXPECT_EQ(timeouts.ReadPerByteMs, 2u);
    EXPECT_EQ(timeouts.ReadConstantMs, 100u);
    EXPECT_EQ(timeouts.WritePerByteMs, 2u);
    EXPECT_EQ(timeouts.WriteConstantMs, 50u);
    EXPECT_TRUE(programmer.Commands().empty());  // opening sends nothing
}

struct OpenFailure {
    const char* Name;
    std::function<void(VirtualProgrammerLoader&)> Arrange;
    std::string Text;
};

class OpenFailureTest : public ::testing::TestWithParam<OpenFailure>, public VirtualProgrammerLoader {};

TEST_P(OpenFailureTest, RaisesTheSystemTextAndStaysClosedEveryTime)
{
    GetParam().Arrange(*this);
    // The second attempt must raise the same text: had the first left the port held, opening it
    // again would report EBUSY instead of, say, the EINVAL of a refused rate.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(ErrorText([&] { loader.SetActive(true); }), GetParam().Text) << "attempt " << attempt;
        EXPECT_FALSE(loader.GetActive());
    }
    // A port opened and then refused its settings is free again.
    EXPECT_EQ(ports.IsOpen(kPort), heldElsewhere != nullptr);
}

// HeldByAnother keeps its handle in the fixture, so the port stays open through both attempts.
// SetBaudRate(0) itself raises nothing; the rate is refused only when the line is set up on
// opening.
INSTANTIATE_TEST_SUITE_P(
    Ports, OpenFailureTest,
    ::testing::Values(
        OpenFailure {"Missing", [](VirtualProgrammerLoader& s) { s.loader.SetPortName("COM7"); },
                     SystemText(ENOENT)},
        OpenFailure {"Vanished", [](VirtualProgrammerLoader& s) { s.ports.SetVanished(kPort, true); },
                     SystemText(ENOENT)},
        OpenFailure {"HeldByAnother",
                     [](VirtualProgrammerLoader& s) { s.heldElsewhere = s.ports.Open(kPort); },
                     SystemText(EBUSY)},
        OpenFailure {"UnusableRate", [](VirtualProgrammerLoader& s) { s.loader.SetBaudRate(0); }, SystemText(EINVAL)}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(LinkTest, SamePortNameKeepsTheLinkOpenAnotherClosesIt)
{
    loader.SetActive(true);
    loader.SetPortName(kPort);
    EXPECT_TRUE(loader.GetActive());
    EXPECT_EQ(ports.OpenCount(kPort), 1);
    loader.SetPortName("COM2");
    EXPECT_FALSE(loader.GetActive());
    EXPECT_FALSE(ports.IsOpen(kPort));
    EXPECT_EQ(loader.GetPortName(), "COM2");
}

TEST_F(LinkTest, SameRateDoesNothingAnotherClosesAndTheNextSpiOpensAtIt)
{
    // SPI opens the link itself, and 19200 is the rate it opened at, so only the change to 115200
    // closes it. The open count of 2 then proves that the second SPI reopened the port.
    loader.SPI(0x11);
    loader.SetBaudRate(19200);
    EXPECT_TRUE(loader.GetActive());
    loader.SetBaudRate(115200);
    EXPECT_FALSE(loader.GetActive());
    EXPECT_EQ(loader.GetBaudRate(), 115200);
    loader.SPI(0x22);
    EXPECT_EQ(ports.OpenCount(kPort), 2);
    EXPECT_EQ(ports.LastSettings(kPort).BaudRate, 115200u);
}

TEST_F(LinkTest, TheRateIsSharedByEveryInstance)
{
    TAVRLoader other(ports, clock);
    other.SetBaudRate(115200);
    EXPECT_EQ(loader.GetBaudRate(), 115200);
}

TEST_F(LinkTest, SpiRelaysTheByteAndReturnsTheTargetsAnswerNotComparedWithAck)
{
    // 0x0D ^ 0xFF is 0xF2. Sending back both 0x0D and its complement shows that the relay hands on
    // what arrives and does not take either value for a failure.
    target.answer = 0x0D ^ 0xFF;
    EXPECT_EQ(loader.SPI(0x5A), 0xF2);
    target.answer = 0x0D;
    EXPECT_EQ(loader.SPI(0xA5), 0x0D);
    EXPECT_EQ(target.received, (std::vector<std::uint8_t> {0x5A, 0xA5}));
    EXPECT_TRUE(loader.GetActive());
    EXPECT_EQ(ports.OpenCount(kPort), 1);
    EXPECT_EQ(Letters(), "uu");
    EXPECT_FALSE(programmer.Programming());
}

TEST_F(LinkTest, SilentProgrammerFailsSpiAfterAbout102MsAndLeavesTheLinkOpen)
{
    programmer.AddFault({ProgrammerFault::NoAnswer});
    loader.SetActive(true);
    const std::int64_t start = clock.NowNs();
    EXPECT_EQ(ErrorText([&] { loader.SPI(0x00); }), "Нет ответа от программатора (SPI)");
    const double elapsedMs = static_cast<double>(clock.NowNs() - start) / 1e6;
    // 100 ms constant + 2 ms for the one byte expected; the virtual clock counts in
    // ticks of 279 ns.
    EXPECT_NEAR(elapsedMs, 102.0, 0.01);
    // A failed relay leaves the link as it was, unlike the chip operations, which close it on
    // failure.
    EXPECT_TRUE(loader.GetActive());
}

TEST_F(LinkTest, ExecuteCmdReturnsFalseOnAShortReplyWithoutRaising)
{
    loader.SetActive(true);
    // The buffer serves both directions: two bytes go out from its start and the reply overwrites
    // them. 50 bytes are asked for and fewer come, so the call returns false, yet what did arrive
    // stays readable.
    std::array<std::uint8_t, 50> buffer {'S', 'F'};
    EXPECT_FALSE(loader.ExecuteCmd(buffer, 2, 50, 0));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 9), "TestPN420");
    programmer.AddFault({ProgrammerFault::ShortReply, 's'});
    loader.SetProgramming(true);
    std::array<std::uint8_t, 3> signature {'s'};
    EXPECT_FALSE(loader.ExecuteCmd(signature, 1, 3, 0));
}

TEST_F(LinkTest, ExecuteCmdWaitsThePauseBetweenSendingAndReading)
{
    loader.SetActive(true);
    std::array<std::uint8_t, 1> buffer {'y'};
    const std::int64_t start = clock.NowNs();
    // At 11 bits per byte, 'y' and its reply take 2 x 0.573 = 1.146 ms on the wire, which the
    // tolerance of 1.2 covers.
    EXPECT_TRUE(loader.ExecuteCmd(buffer, 1, 1, 30));
    // The pause, then the reply byte's wire time at 19200 bit/s (11 bits: 0.57 ms).
    EXPECT_NEAR(static_cast<double>(clock.NowNs() - start) / 1e6, 30.0, 1.2);
}

TEST_F(LinkTest, ExecuteCmdRefusesLengthsBeyondItsBuffer)
{
    loader.SetActive(true);
    // Lengths are signed and checked against the two-byte buffer before sending: a reply of 3, a
    // command of 3 and a command of -1 are each refused and nothing reaches the programmer.
    std::array<std::uint8_t, 2> buffer {'u', 0};
    EXPECT_EQ(ErrorText([&] { loader.ExecuteCmd(buffer, 2, 3, 0); }), "Длина команды или ответа больше буфера");
    EXPECT_EQ(ErrorText([&] { loader.ExecuteCmd(buffer, 3, 1, 0); }), "Длина команды или ответа больше буфера");
    EXPECT_EQ(ErrorText([&] { loader.ExecuteCmd(buffer, -1, 1, 0); }), "Длина команды или ответа больше буфера");
    EXPECT_TRUE(programmer.Commands().empty());
}

TEST_F(LinkTest, ExecuteCmdOnAClosedLinkRaisesInsteadOfCrashing)
{
    std::array<std::uint8_t, 1> buffer {'y'};
    EXPECT_EQ(ErrorText([&] { loader.ExecuteCmd(buffer, 1, 1, 0); }), "Связь с программатором не установлена");
}

TEST_F(LinkTest, AVanishedPortFailsSpiWithTheSystemTextAndKeepsTheLinkOpen)
{
    loader.SPI(0x01);
    // A port that vanishes while open fails with EIO; opening one that is already gone gives
    // ENOENT, as in the Vanished case above.
    ports.SetVanished(kPort, true);
    EXPECT_EQ(ErrorText([&] { loader.SPI(0x02); }), SystemText(EIO));
    EXPECT_TRUE(loader.GetActive());
}

TEST_F(LinkTest, ClosingAClosedLinkSendsNothing)
{
    loader.SetActive(false);
    loader.SetActive(true);
    loader.SetActive(false);
    loader.SetActive(false);
    EXPECT_TRUE(programmer.Commands().empty());
    EXPECT_EQ(ports.OpenCount(kPort), 1);
}

TEST_F(LinkTest, ClosingInProgrammingModeLeavesItFirst)
{
    // Enters programming mode and opens the link on the way. The exit letters have to go out
    // before the port is closed, since they travel through it. The log is cleared next so that
    // only the exit is compared.
    loader.SetProgramming(true);
    programmer.ClearCommands();
    loader.SetActive(false);
    EXPECT_EQ(Letters(), "Ly");
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_FALSE(ports.IsOpen(kPort));
}

// The relay's round trip is three bytes on the wire ('u' and its byte out, the answer
// back), each of 11 bits at 8N2 at the rate the station set the port to.
TEST_F(LinkTest, EveryByteTakesItsWireTimeAtTheRateThePortIsSetTo)
{
    constexpr int kRelays = 1000;
    for (const std::uint32_t rate : {115200u, 19200u, 9600u}) {
        SCOPED_TRACE(rate);
        loader.SetBaudRate(static_cast<int>(rate));
        // Each new rate closes the link left open by the previous round, so it is reopened here,
        // before the clock is read. At 19200 the 1000 relays take 3 x 1000 x 11 / 19200 = 1.71875
        // s.
        loader.SetActive(true);
        const std::int64_t start = clock.NowNs();
        for (int i = 0; i < kRelays; ++i)
            loader.SPI(0x5A);
        const double seconds = static_cast<double>(clock.NowNs() - start) / 1e9;
        const double wire = 3.0 * kRelays * 11 / rate;
        // Within a part in 10^5: a byte's time is whole nanoseconds.
        EXPECT_NEAR(seconds, wire, wire * 1e-5);
    }
}

// A programmer runs at its own rate; a port set to another one loses what the station
// sends (nothing but framing errors reach it), so the programmer stays silent and the
// relay fails after its read timeout. Rate 0 is a device that follows any rate.
TEST(LinkRate, AProgrammerAtItsOwnRateAnswersOnlyAPortSetToThatRate)
{
    const struct {
        std::uint32_t device;
        int port;
        bool answers;
    } cases[] = {
        {115200, 115200, true}, {115200, 19200, false}, {19200, 115200, false},
        {19200, 19200, true},   {0, 19200, true},       {0, 9600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + " against " + std::to_string(c.port));
        VirtualProgrammerLoader s;
        s.ports.Attach(kPort, s.programmer, c.device);
        s.loader.SetBaudRate(c.port);
        s.target.answer = 0x3C;
        const std::int64_t start = s.clock.NowNs();
        const std::string error = ErrorText([&] { EXPECT_EQ(s.loader.SPI(0x5A), 0x3C); });
        const double ms = static_cast<double>(s.clock.NowNs() - start) / 1e6;
        if (c.answers) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(s.target.received, (std::vector<std::uint8_t> {0x5A}));
            EXPECT_NEAR(ms, 3.0 * 11 * 1000 / c.port, 0.001);
        } else {
            EXPECT_EQ(error, "Нет ответа от программатора (SPI)");
            EXPECT_TRUE(s.target.received.empty());
            EXPECT_TRUE(s.programmer.Commands().empty());
            // The two bytes sent are 22 bits, 1.15 ms at 19200, well beyond the tolerance, so
            // their wire time must not be added to the timeout.
            EXPECT_NEAR(ms, 102.0, 0.01);  // the read's timeout for one byte
        }
    }
    // The rate is static and outlives this test; without the reset, later tests could start at the
    // last rate used here, 9600.
    TAVRLoader::LineSettings.BaudRate = 19200;
}

// The virtual station's programmer sits behind a USB adapter: 1 ms per opening and 1 ms
// before each reply, on top of the wire time at the rate the station chose. It answers at
// both rates the settings offer.
TEST(LinkRate, TheVirtualStationsLineAddsTheAdapterToTheWireTime)
{
    constexpr int kRelays = 20;
    for (const std::uint32_t rate : {19200u, 115200u}) {
        SCOPED_TRACE(rate);
        VirtualStation sim;
        TAVRLoader loader(sim.ports, sim.clock);
        loader.SetPortName("COM3");
        loader.SetBaudRate(static_cast<int>(rate));
        // Read before the first SPI, so the one opening is part of the measured time. At 19200 the
        // sum is 1 + 20 x (1.71875 + 1) = 55.375 ms.
        const std::int64_t start = sim.clock.NowNs();
        for (int i = 0; i < kRelays; ++i)
            loader.SPI(0x00);
        const double ms = static_cast<double>(sim.clock.NowNs() - start) / 1e6;
        const double opening = static_cast<double>(VirtualStation::kAdapterOpeningNs) / 1e6;
        const double turnaround = static_cast<double>(VirtualStation::kAdapterTurnaroundNs) / 1e6;
        EXPECT_NEAR(ms, opening + kRelays * (3.0 * 11 * 1000 / rate + turnaround), 0.001);
        EXPECT_EQ(sim.ports.OpenCount("COM3"), 1);
    }
    TAVRLoader::LineSettings.BaudRate = 19200;
}

TEST_F(LinkTest, DestructionClosesThePortEvenWhenLeavingFails)
{
    {
        // A new loader has neither port nor chip, so both are set before it enters programming
        // mode. At the end of the block its destructor has to leave that mode through a vanished
        // port. The error must not escape the destructor, which would terminate the program, and
        // the port must still be released.
        TAVRLoader other(ports, clock);
        other.SetPortName(kPort);
        other.SetChipType(ctMEGA16);
        other.SetProgramming(true);
        ports.SetVanished(kPort, true);
    }
    ports.SetVanished(kPort, false);
    EXPECT_FALSE(ports.IsOpen(kPort));
}

}  // namespace
