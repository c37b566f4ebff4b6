// End to end: TAVRLoader through the real serial layer to avrprog-sim on a
// pseudo-terminal, opened as "COM1" through the ports folder. Pauses run on a virtual
// clock (the simulated programmer answers at once); the serial timeouts are real.
#include "platform/SerialPortPosix.h"
#include "platform/StationError.h"
#include "programmer/AVRLoader.h"
#include "programmer/IntelHex.h"
#include "sim/clock/VirtualClock.h"
#include "sim/link/SimulatorProcess.h"
#include "tests/support/StationErrorText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

class PtyTest : public ::testing::Test {
protected:
    PtyTest()
    {
        loader.SetPortName("COM1");
        loader.SetChipType(ctMEGA16);
        loader.SetBaudRate(115200);
    }
    ~PtyTest() override { TAVRLoader::LineSettings.BaudRate = 19200; }

    VirtualClock clock;
    PosixSerialPortFactory ports;
    TAVRLoader loader {ports, clock};
};

// A firmware image with code, gaps of blank pages and a tail, as a HEX file on disk.
std::vector<std::string> WriteAndLoadHexFile(const Bytes& image, const std::filesystem::path& path)
{
    std::vector<std::string> records;
    BinToHex(records, image, static_cast<int>(image.size()));
    {
        std::ofstream file(path, std::ios::binary);
        for (const auto& record : records)
            file << record << "\r\n";
    }
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST_F(PtyTest, AHexFileProgrammedIntoTheSimulatedMega16ReadsBackIdentical)
{
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {});
    Bytes image(16384, 0xFF);
    std::mt19937 random(420);
    for (std::size_t i = 0; i < 3000; ++i)
        image[i] = static_cast<std::uint8_t>(random());
    for (std::size_t i = 9000; i < 9100; ++i)
        image[i] = static_cast<std::uint8_t>(random());
    const auto hexPath = std::filesystem::temp_directory_path() / ("probe-" + std::to_string(getpid()) + ".hex");
    const std::vector<std::string> lines = WriteAndLoadHexFile(image, hexPath);
    std::filesystem::remove(hexPath);

    loader.SetIgnoreSignature(false);  // the signature goes through the real line too
    loader.ChipErase();
    EXPECT_EQ(loader.WriteFlash(lines), 0);
    Bytes back(16384);
    EXPECT_EQ(loader.ReadFlash(back, 16384), 16384);
    EXPECT_EQ(back, image);

    Bytes eeprom(512);
    for (std::size_t i = 0; i < eeprom.size(); ++i)
        eeprom[i] = static_cast<std::uint8_t>(i * 3);
    EXPECT_EQ(loader.WriteEEPROM(eeprom, 512), 512);
    Bytes eepromBack(512);
    EXPECT_EQ(loader.ReadEEPROM(eepromBack, 512), 512);
    EXPECT_EQ(eepromBack, eeprom);

    loader.SetFuses({fLB2, fLB1, fSUT0, fBODEN, fBODLEV, fCKOPT, fWDTON, fEESAVE});
    loader.WriteFuse();
    loader.ReadFuse();
    EXPECT_TRUE(loader.GetFuses().Contains(fLB1));
    EXPECT_TRUE(loader.GetFuses().Contains(fEESAVE));
    EXPECT_FALSE(loader.GetFuses().Contains(fJTAGEN));
    EXPECT_TRUE(loader.GetActive());
    EXPECT_FALSE(loader.GetProgramming());
}

TEST_F(PtyTest, TheSpiRelayAnswersWithTheTargetsByte)
{
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {"--spi-answer", "0xA7"});
    EXPECT_EQ(loader.SPI(0x3D), 0xA7);
    EXPECT_EQ(loader.SPI(0x00), 0xA7);
    EXPECT_TRUE(loader.GetActive());
}

// One exchange with the unit, byte by byte: the command word's symbols and two end
// marks, then eight zero symbols and two marks. Returns every byte relayed back.
Bytes RelayExchange(TAVRLoader& loader, std::uint16_t command)
{
    const auto symbol = [](unsigned pair) { return static_cast<std::uint8_t>((pair << 6) | 0x28 | pair); };
    Bytes out;
    for (int shift = 14; shift >= 0; shift -= 2)
        out.push_back(symbol((command >> shift) & 3u));
    out.insert(out.end(), {0xAA, 0xAA, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA});
    Bytes back;
    for (const std::uint8_t byte : out)
        back.push_back(loader.SPI(byte));
    return back;
}

// The status reading and its marks: the last ten bytes of an exchange.
Bytes StatusPart(const Bytes& exchange)
{
    return Bytes(exchange.end() - 10, exchange.end());
}

TEST_F(PtyTest, WithTheUnitOnTheRelayAStartIsAnsweredRunningWithItsCode)
{
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {"--unit", "--resync-gap-ms", "0"});
    // 403D: running, operation 3D.
    EXPECT_EQ(StatusPart(RelayExchange(loader, 0x3D00)), (Bytes {0x69, 0x28, 0x28, 0x28, 0x28, 0xEB, 0xEB, 0x69, 0xAA, 0xAA}));
}

TEST_F(PtyTest, TheUnitOnTheRelayFollowsTheScenarioFile)
{
    const auto path = std::filesystem::temp_directory_path() / ("unit-" + std::to_string(getpid()) + ".scenario");
    std::ofstream(path) << "# the General test refused with a keyboard fault\nunit 3D00 reply 20FB\n";
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {"--scenario", path.string(), "--resync-gap-ms", "0"});
    const Bytes status = StatusPart(RelayExchange(loader, 0x3D00));
    std::filesystem::remove(path);
    // 20FB: done, result 251.
    EXPECT_EQ(status, (Bytes {0x28, 0xAA, 0x28, 0x28, 0xEB, 0xEB, 0xAA, 0xEB, 0xAA, 0xAA}));
}

TEST_F(PtyTest, TheSimulatorTakesThePortNameAsTheStationDoes)
{
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {"--port", "com1", "--spi-answer", "0x5C"});
    EXPECT_EQ(loader.SPI(0x3D), 0x5C);  // the station's "COM1" reaches it
}

TEST_F(PtyTest, ASilentProgrammerFailsTheRelayAfterItsTimeout)
{
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {"--silent"});
    loader.SetActive(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorText([&] { loader.SPI(0x3D); }), "Нет ответа от программатора (SPI)");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(102));
    EXPECT_TRUE(loader.GetActive());
}

TEST_F(PtyTest, AProgrammerThatVanishesMidReadGivesTheSystemTextAndAClosedLink)
{
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {"--vanish-after", "5"});  // 'T' 'P' 'B' 'x' 'A'
    loader.SetIgnoreSignature(true);
    Bytes eeprom(512);
    EXPECT_EQ(ErrorText([&] { loader.ReadEEPROM(eeprom, 512); }), "Присоединенное к системе устройство не работает.");
    EXPECT_FALSE(loader.GetActive());
}

TEST_F(PtyTest, APortHeldByAnotherProgramCannotBeOpened)
{
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {});
    TAVRLoader other(ports, clock);
    other.SetPortName("COM1");
    other.SetActive(true);
    EXPECT_EQ(ErrorText([&] { loader.SetActive(true); }),
              "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом.");
    EXPECT_FALSE(loader.GetActive());
    other.SetActive(false);
    loader.SetActive(true);
    EXPECT_TRUE(loader.GetActive());
}

}  // namespace
