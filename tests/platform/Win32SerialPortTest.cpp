// The Windows serial layer end to end: TAVRLoader through the system's COM ports. Under
// wine, scripts/windows links COM5, COM6 and COM7 to the pseudo-terminals of three
// simulated programmers (a plain one, one whose SPI relay answers 0xA7, a silent one) and
// names them in TESTPN_WINE_PORTS; without it only the missing port is tried.
#include "platform/SerialPortWin32.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "programmer/AVRLoader.h"
#include "programmer/IntelHex.h"
#include "sim/clock/VirtualClock.h"
#include "tests/support/StationErrorText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <windows.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

class Win32SerialTest : public ::testing::Test {
protected:
    Win32SerialTest()
    {
        loader.SetChipType(ctMEGA16);
        loader.SetBaudRate(115200);
    }
    // LineSettings is static, so the 115200 set for this fixture would otherwise outlive the
    // loader and reach later tests in the same process.
    ~Win32SerialTest() override { TAVRLoader::LineSettings.BaudRate = 19200; }

    static void NeedSimulators()
    {
        if (!std::getenv("TESTPN_WINE_PORTS"))
            GTEST_SKIP() << "no simulated programmers on COM5..COM7 (scripts/windows links them under wine)";
    }

    // The loader is built from the clock and the port factory, so both are declared before it:
    // members are created in this order and destroyed in reverse.
    VirtualClock clock;
    Win32SerialPortFactory ports;
    TAVRLoader loader{ports, clock};
};

TEST_F(Win32SerialTest, AMissingPortGivesTheSystemsTextAndStaysClosed)
{
    loader.SetPortName("COM99");
    // The second round shows that a failed opening leaves nothing behind: the same text comes
    // again and the loader is still closed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(ErrorText([&] { loader.SetActive(true); }), SystemErrorText(ERROR_FILE_NOT_FOUND));
        EXPECT_FALSE(loader.GetActive());
    }
}

TEST_F(Win32SerialTest, FlashEepromAndFusesWrittenThroughTheComPortReadBackIdentical)
{
    NeedSimulators();
    loader.SetPortName("COM5");
    // Only the first 3000 bytes get random values; the rest stay 0xFF, which is what erased flash
    // reads as. The whole 16384 bytes can therefore be compared after reading back.
    Bytes image(16384, 0xFF);
    // A fixed seed gives the same image on every run, so a failure can be repeated.
    std::mt19937 random(420);
    for (std::size_t i = 0; i < 3000; ++i)
        image[i] = static_cast<std::uint8_t>(random());
    std::vector<std::string> lines;
    BinToHex(lines, image, static_cast<int>(image.size()));

    const auto start = std::chrono::steady_clock::now();
    loader.SetIgnoreSignature(false);
    // Programming flash can only turn ones into zeros, so the chip has to be erased before the
    // image is written.
    loader.ChipErase();
    // Success is 0 here, while ReadFlash, WriteEEPROM and ReadEEPROM return the number of bytes
    // handled.
    EXPECT_EQ(loader.WriteFlash(lines), 0);
    Bytes back(16384);
    EXPECT_EQ(loader.ReadFlash(back, 16384), 16384);
    EXPECT_EQ(back, image);
    // The pattern i * 3 is cut to a byte, so 85 gives 255 and 86 gives 258 - 256 = 2. Neighbouring
    // bytes differ, and a shift by one address would show.
    Bytes eeprom(512);
    for (std::size_t i = 0; i < eeprom.size(); ++i)
        eeprom[i] = static_cast<std::uint8_t>(i * 3);
    EXPECT_EQ(loader.WriteEEPROM(eeprom, 512), 512);
    Bytes eepromBack(512);
    EXPECT_EQ(loader.ReadEEPROM(eepromBack, 512), 512);
    EXPECT_EQ(eepromBack, eeprom);
    // The set is written to the chip and then read from it again, so the checks concern what the
    // programmer returned. fEESAVE is in the set and must come back; fJTAGEN is left out and must
    // be missing.
    loader.SetFuses({fLB2, fLB1, fSUT0, fBODEN, fBODLEV, fCKOPT, fWDTON, fEESAVE});
    loader.WriteFuse();
    loader.ReadFuse();
    EXPECT_TRUE(loader.GetFuses().Contains(fEESAVE));
    EXPECT_FALSE(loader.GetFuses().Contains(fJTAGEN));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The time is only printed, as it depends on the machine and is no condition for passing.
    std::printf("flash, EEPROM and fuses through COM5: %lld ms\n", static_cast<long long>(ms.count()));
}

TEST_F(Win32SerialTest, TheSpiRelayAnswersWithTheTargetsByteAndKeepsTheLinkOpen)
{
    NeedSimulators();
    loader.SetPortName("COM6");
    // No SetActive comes first: the SPI call has to open the port itself. Two different bytes sent
    // get the same 0xA7, so the result is the target's answer and not an echo.
    EXPECT_EQ(loader.SPI(0x3D), 0xA7);
    EXPECT_EQ(loader.SPI(0x00), 0xA7);
    EXPECT_TRUE(loader.GetActive());
}

TEST_F(Win32SerialTest, ASilentProgrammerIsReportedAfterTheReadTimeout)
{
    NeedSimulators();
    loader.SetPortName("COM7");
    // The measured time includes opening the port, which the first SPI call does.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorText([&] { loader.SPI(0x3D); }), "Нет ответа от программатора (SPI)");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // 100 ms constant plus 2 ms for the one byte; wine's timers add a little.
    EXPECT_GE(ms.count(), 95);
    // The upper bound is wide, since it only has to show that the wait ends.
    EXPECT_LT(ms.count(), 1000);
    std::printf("silent programmer reported after %lld ms\n", static_cast<long long>(ms.count()));
    // A missing answer is an error of this one exchange; the port stays open for the next.
    EXPECT_TRUE(loader.GetActive());
}

}  // namespace
