#pragma once
// Reading the chip description table: loading it, selecting a chip's section and the
// values TAVRLoader's chip-table getters return. Free functions over the table and
// the loader's current chip, so TAVRLoader keeps its own fields (FChipTable,
// FChipType, FSection, FDeviceCode) and only delegates.
#include "programmer/ChipTableText.h"
#include "programmer/ChipTypes.h"
#include "programmer/MemIniFile.h"

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the content of `table` with `text`. An empty text means the descriptions
// are missing: StationError "Отсутствует описание типов", and `table` stays as it was.
void LoadChipTable(TMemIniFile& table, std::string_view text = ChipTableText());

// What selecting a chip leaves behind: the type, its table section and its device code.
struct TChipSelection {
    TChipType ChipType = ctUnknown;
    std::string Section;         // empty for ctUnknown
    std::uint8_t DeviceCode = 0; // low byte of TYPE2, default 0
};

// The section of `chipType` if the table has one; otherwise (ctUnknown included)
// ctUnknown with an empty section and device code 0. Never throws.
TChipSelection SelectChip(const TMemIniFile& table, TChipType chipType);

// Getters. Each takes the current chip and its section as SelectChip left them.
// Sizes, pages and fuse positions are 0 for ctUnknown and for a missing key.
int ChipSizeFlash(const TMemIniFile& table, TChipType chipType, std::string_view section);  // SIZEF
int ChipSizeEEPROM(const TMemIniFile& table, TChipType chipType, std::string_view section); // SIZEE
int ChipPages(const TMemIniFile& table, TChipType chipType, std::string_view section);      // PAGES: pages - 1

// Position of a bit by its key name (see FuseItemName): high hex digit = byte
// (0 low fuse, 1 high fuse, 2 extended fuse, 3 lock), low digit = bit number.
// A key the section lacks gives 0, bit 0 of the low fuse byte.
int ChipFuseNum(const TMemIniFile& table, TChipType chipType, std::string_view section, std::string_view keyName);

// SIGN: six hex digits, signature bytes 0, 1, 2. Empty for ctUnknown; "0" when absent.
std::string ChipSignatureTemplate(const TMemIniFile& table, TChipType chipType, std::string_view section);

// Low byte of BUSY (sent with 'B' on entering programming mode), default 0. Not tied
// to the chip type: an empty section simply gives 0.
std::uint8_t ChipPollingByte(const TMemIniFile& table, std::string_view section);
