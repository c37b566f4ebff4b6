// A worn cell of the simulated chip ("flash stuck", "eeprom stuck"): whatever way a
// write reaches it, the cell keeps what it held while its neighbour takes the write;
// the erase blanks a stuck flash cell but heals neither; a new chip on the stand works.
#include "sim/programmer/McuFromChipTable.h"
#include "sim/programmer/VirtualProgrammer.h"
#include "sim/station/VirtualStation.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Chip {
    explicit Chip(TChipType type) : mcu(DescribeChip(type)) {}

    void Send(const Bytes& bytes)
    {
        Bytes reply;
        for (const std::uint8_t byte : bytes)
            programmer.Receive(byte, 0, reply);
    }
    std::uint8_t Read(bool flash, std::uint32_t address) const
    {
        return flash ? mcu.ReadFlash(address) : mcu.ReadEeprom(address);
    }
    std::uint8_t& Cell(bool flash, std::uint32_t address) { return flash ? mcu.Flash()[address] : mcu.Eeprom()[address]; }

    VirtualMcu mcu;
    VirtualProgrammer programmer {mcu};
};

constexpr std::uint8_t kHeld = 0x5A;

// Each write path of the programmer, writing 0x00 to a stuck cell and to a healthy one
// beside it that held the same.
TEST(StuckCell, KeepsWhatItHeldWhateverWayTheWriteComes)
{
    const Bytes pageBuffer = {'A', 0x00, 0x80, 'c', 0x00, 'C', 0x00, 'A', 0x00, 0x80, 'm'};
    const struct {
        const char* path;
        TChipType chip;
        bool flash;
        std::uint32_t stuck;
        std::uint32_t healthy;
        Bytes commands;
    } cases[] = {
        {"flash, page buffer ('c' 'C' 'm'), low byte stuck", ctMEGA16, true, 0x0100, 0x0101, pageBuffer},
        {"flash, page buffer ('c' 'C' 'm'), high byte stuck", ctMEGA16, true, 0x0101, 0x0100, pageBuffer},
        {"flash, instructions 0x40 0x48 0x4C", ctMEGA16, true, 0x0100, 0x0101,
         {';', 0x40, 0x00, 0x00, 0x00, ';', 0x48, 0x00, 0x00, 0x00, ';', 0x4C, 0x00, 0x80, 0x00}},
        {"flash without a page buffer ('c' 'C')", ct90S2313, true, 0x0100, 0x0101, pageBuffer},
        {"EEPROM, 'D'", ctMEGA16, false, 0x00AE, 0x00AF, {'A', 0x00, 0xAE, 'D', 0x00, 'D', 0x00}},
        {"EEPROM, instruction 0xC0", ctMEGA16, false, 0x00AF, 0x00AE,
         {';', 0xC0, 0x00, 0xAE, 0x00, ';', 0xC0, 0x00, 0xAF, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Chip chip(c.chip);
        chip.Cell(c.flash, c.stuck) = kHeld;
        chip.Cell(c.flash, c.healthy) = kHeld;
        if (c.flash)
            chip.mcu.SetStuckCells({c.stuck}, {});
        else
            chip.mcu.SetStuckCells({}, {c.stuck});
        chip.Send({'T', 0x77, 'P'});
        chip.Send(c.commands);
        EXPECT_EQ(chip.Read(c.flash, c.healthy), 0x00) << "the write did not reach the memory";
        EXPECT_EQ(chip.Read(c.flash, c.stuck), kHeld);
    }
}

// The erase: a flash cell goes blank with the rest and then takes no write; an EEPROM
// cell keeps its byte through an erase that clears the rest (EESAVE not programmed).
TEST(StuckCell, EraseBlanksAStuckFlashCellAndHealsNeither)
{
    Chip chip(ctMEGA16);
    chip.Cell(true, 0x0100) = kHeld;
    chip.Cell(false, 0x00AE) = kHeld;
    chip.Cell(false, 0x00AF) = kHeld;
    chip.mcu.SetStuckCells({0x0100}, {0x00AE});
    ASSERT_EQ(chip.mcu.Configuration()[VirtualMcu::FuseHigh] & 0x08, 0x08) << "EESAVE must not keep the EEPROM";

    chip.Send({'T', 0x77, 'P', 'e'});
    EXPECT_EQ(chip.Read(true, 0x0100), 0xFF);
    EXPECT_EQ(chip.Read(false, 0x00AF), 0xFF);
    EXPECT_EQ(chip.Read(false, 0x00AE), kHeld);

    chip.Send({'A', 0x00, 0x80, 'c', 0x00, 'C', 0x00, 'A', 0x00, 0x80, 'm', 'A', 0x00, 0xAE, 'D', 0x00, 'D', 0x00});
    EXPECT_EQ(chip.Read(true, 0x0100), 0xFF);
    EXPECT_EQ(chip.Read(true, 0x0101), 0x00);
    EXPECT_EQ(chip.Read(false, 0x00AE), kHeld);
    EXPECT_EQ(chip.Read(false, 0x00AF), 0x00);
}

// The scenario's lines reach the station's chip, which comes with its memories as they
// were before the cells wore out; another chip put on the stand takes every write.
TEST(StuckCell, TheScenarioNamesTheStationsCellsAndANewChipHasNone)
{
    VirtualStation sim(ParseScenario("flash stuck 0x0100\neeprom stuck 0x00AE"));
    VirtualMcu& mcu = sim.mcu;
    mcu.Configuration()[VirtualMcu::Lock] = 0xFF;  // the lock would refuse the writes anyway
    EXPECT_EQ(mcu.ReadFlash(0x0100), 0x00) << "the test firmware's byte, as it was written";
    const std::uint8_t checksum = mcu.ReadEeprom(0x00AE);
    for (const std::uint8_t value : {std::uint8_t {0x00}, std::uint8_t(checksum ^ 0xFF)})
        mcu.WriteEeprom(0x00AE, value);
    EXPECT_EQ(mcu.ReadEeprom(0x00AE), checksum);
    mcu.ChipErase();
    mcu.LoadFlash(0x0100, 0x00);
    mcu.WritePage(0x0100);
    EXPECT_EQ(mcu.ReadFlash(0x0100), 0xFF);

    sim.Rescript(ParseScenario(""));
    mcu.ChipErase();
    mcu.LoadFlash(0x0100, 0x00);
    mcu.WritePage(0x0100);
    mcu.WriteEeprom(0x00AE, 0x00);
    EXPECT_EQ(mcu.ReadFlash(0x0100), 0x00);
    EXPECT_EQ(mcu.ReadEeprom(0x00AE), 0x00);
}

}  // namespace
