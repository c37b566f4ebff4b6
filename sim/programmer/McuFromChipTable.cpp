/*
 * Builds the description a VirtualMcu is constructed from, out of one chip's section in the
 * station's chip table. DescribeChip loads the table on each call, while UnitChip keeps a single
 * result for its callers.
 */
#include "McuFromChipTable.h"

#include "programmer/ChipTable.h"

#include <cstdlib>

namespace {

// Takes six hex digits, two per byte: "1E9403" gives 0x1E, 0x94, 0x03. Text of another length
// leaves all three bytes 0xFF.
std::array<std::uint8_t, 3> ParseSignature(const std::string& text)
{
    std::array<std::uint8_t, 3> signature {0xFF, 0xFF, 0xFF};
    if (text.size() != 6)
        return signature;
    for (std::size_t i = 0; i < 3; ++i)
        signature[i] = static_cast<std::uint8_t>(std::strtoul(text.substr(2 * i, 2).c_str(), nullptr, 16));
    return signature;
}

}  // namespace

McuDescription DescribeChip(TChipType chipType)
{
    TMemIniFile table;
    LoadChipTable(table);
    const TChipSelection chip = SelectChip(table, chipType);
    McuDescription description;
    description.Name = chip.Section;
    const int flash = ChipSizeFlash(table, chip.ChipType, chip.Section);
    const int eeprom = ChipSizeEEPROM(table, chip.ChipType, chip.Section);
    const int pages = ChipPages(table, chip.ChipType, chip.Section);
    description.FlashBytes = flash > 0 ? static_cast<std::size_t>(flash) : 0;
    description.EepromBytes = eeprom > 0 ? static_cast<std::size_t>(eeprom) : 0;
    // The table's figure is one less than the number of pages: 16384 flash bytes with 127 give
    // 128-byte pages. Zero or less means no page buffer.
    description.PageBytes = pages > 0 ? description.FlashBytes / static_cast<std::size_t>(pages + 1) : 0;
    description.WordAddressed = (chip.DeviceCode & 0x40) != 0;
    description.Signature = ParseSignature(ChipSignatureTemplate(table, chip.ChipType, chip.Section));
    // Without the key the position stays -1, which VirtualMcu takes as no EESAVE fuse.
    if (!chip.Section.empty() && table.ValueExists(chip.Section, "EESAVE"))
        description.EesavePosition = ChipFuseNum(table, chip.ChipType, chip.Section, "EESAVE");
    if (chip.ChipType == ctMEGA16)
        description.FactoryConfiguration = {0xE1, 0x99, 0xFF, 0xFF};
    return description;
}

const McuDescription& UnitChip()
{
    static const McuDescription chip = DescribeChip(ctMEGA16);
    return chip;
}
