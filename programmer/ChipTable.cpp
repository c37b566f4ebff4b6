/*
 * Reads one chip's description from the INI table. SelectChip turns a chip type into a section
 * name and device code, and the getters are then called with that section. The sizes, page value
 * and fuse positions share ChipInteger, while the signature and the polling byte read the table
 * directly.
 */
#include "programmer/ChipTable.h"

#include "platform/StationError.h"

namespace {

// An unknown chip gives 0 before the table is consulted; a key that is absent or not a number
// gives 0 as the default.
int ChipInteger(const TMemIniFile& table, TChipType chipType, std::string_view section, std::string_view key)
{
    if (chipType == ctUnknown) return 0;
    return table.ReadInteger(section, key, 0);
}

} // namespace

void LoadChipTable(TMemIniFile& table, std::string_view text)
{
    if (text.empty()) throw StationError("Отсутствует описание типов");
    table.SetText(text);
}

TChipSelection SelectChip(const TMemIniFile& table, TChipType chipType)
{
    const std::string_view name = ChipSectionName(chipType);
    if (name.empty() || !table.SectionExists(name)) return {};
    // The mask keeps the low byte, so a TYPE2 of 0x186 would give 0x86.
    return {chipType, std::string(name), static_cast<std::uint8_t>(table.ReadInteger(name, "TYPE2", 0) & 0xFF)};
}

int ChipSizeFlash(const TMemIniFile& table, TChipType chipType, std::string_view section)
{
    return ChipInteger(table, chipType, section, "SIZEF");
}

int ChipSizeEEPROM(const TMemIniFile& table, TChipType chipType, std::string_view section)
{
    return ChipInteger(table, chipType, section, "SIZEE");
}

int ChipPages(const TMemIniFile& table, TChipType chipType, std::string_view section)
{
    return ChipInteger(table, chipType, section, "PAGES");
}

int ChipFuseNum(const TMemIniFile& table, TChipType chipType, std::string_view section, std::string_view keyName)
{
    return ChipInteger(table, chipType, section, keyName);
}

std::string ChipSignatureTemplate(const TMemIniFile& table, TChipType chipType, std::string_view section)
{
    if (chipType == ctUnknown) return {};
    return table.ReadString(section, "SIGN", "0");
}

std::uint8_t ChipPollingByte(const TMemIniFile& table, std::string_view section)
{
    return static_cast<std::uint8_t>(table.ReadInteger(section, "BUSY", 0) & 0xFF);
}
