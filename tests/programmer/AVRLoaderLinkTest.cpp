#include "VirtualProgrammerLoader.h"
#include "tests/support/SystemText.h"

#include <gtest/gtest.h>

#include <array>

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
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(ErrorText([&] { loader.SetActive(true); }), GetParam().Text) << "attempt " << attempt;
        EXPECT_FALSE(loader.GetActive());
    }
    // A port opened and then refused its settings is free again.
    EXPECT_EQ(ports.IsOpen(kPort), heldElsewhere != nullptr);
}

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
    EXPECT_TRUE(loader.GetActive());
}

TEST_F(LinkTest, ExecuteCmdReturnsFalseOnAShortReplyWithoutRaising)
{
    loader.SetActive(true);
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
    EXPECT_TRUE(loader.ExecuteCmd(buffer, 1, 1, 30));
    // The pause, then the reply byte's wire time at 19200 bit/s (11 bits: 0.57 ms).
    EXPECT_NEAR(static_cast<double>(clock.NowNs() - start) / 1e6, 30.0, 1.2);
}

TEST_F(LinkTest, ExecuteCmdRefusesLengthsBeyondItsBuffer)
{
    loader.SetActive(true);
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
    loader.SetProgramming(true);
    programmer.ClearCommands();
    loader.SetActive(false);
    EXPECT_EQ(Letters(), "Ly");
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_FALSE(ports.IsOpen(kPort));
}

TEST_F(LinkTest, DestructionClosesThePortEvenWhenLeavingFails)
{
    {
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
