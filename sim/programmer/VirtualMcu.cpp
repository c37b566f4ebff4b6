/*
 * Models the chip's memories and the rules for changing them. Instruction decodes four-byte serial
 * commands and passes memory access to the same read, load, write and erase methods that callers
 * can use directly, so lock bits and stuck cells count on both paths. Where there is a page
 * buffer, programming flash takes two steps: LoadFlash fills the buffer, then WritePage commits it
 * to the cells.
 */
#include "VirtualMcu.h"

#include <utility>

VirtualMcu::VirtualMcu(McuDescription description)
    : description_(std::move(description)),
      flash_(description_.FlashBytes, 0xFF),
      eeprom_(description_.EepromBytes, 0xFF),
      pageBuffer_(description_.PageBytes, 0xFF),
      flashStuck_(description_.FlashBytes, false),
      eepromStuck_(description_.EepromBytes, false),
      configuration_(description_.FactoryConfiguration)
{
}

// Address lines beyond the memory are not decoded by the chip: addresses wrap.
std::uint8_t VirtualMcu::ReadFlash(std::size_t bytePosition) const
{
    return flash_.empty() || ReadsLocked() ? 0xFF : flash_[bytePosition % flash_.size()];
}

// With a page buffer only the offset within the page matters here; the lock and the stuck cells
// are checked later, in WritePage.
void VirtualMcu::LoadFlash(std::size_t bytePosition, std::uint8_t value)
{
    if (flash_.empty())
        return;
    if (pageBuffer_.empty()) {
        if (WritesLocked())
            return;
        const std::size_t at = bytePosition % flash_.size();
        // The AND can only clear bits: a cell holding 0xF0 and loaded with 0x3C ends up as 0x30.
        if (!flashStuck_[at])
            flash_[at] &= value;
        ++flashChanges_;
    }
    else
        pageBuffer_[bytePosition % pageBuffer_.size()] = value;
}

void VirtualMcu::WritePage(std::size_t bytePosition)
{
    if (pageBuffer_.empty() || flash_.empty())
        return;
    // Integer division rounds down to the start of the page: position 300 with 128-byte pages
    // gives 2 * 128 = 256.
    const std::size_t start = bytePosition % flash_.size() / pageBuffer_.size() * pageBuffer_.size();
    // A locked chip takes the command and empties its buffer, but keeps its flash.
    if (!WritesLocked())
        for (std::size_t k = 0; k < pageBuffer_.size() && start + k < flash_.size(); ++k)
            if (!flashStuck_[start + k])
                flash_[start + k] &= pageBuffer_[k];
    // 0xFF is neutral in the AND above, so bytes not loaded before the next page write leave their
    // cells unchanged.
    pageBuffer_.assign(pageBuffer_.size(), 0xFF);
    ++pageWrites_;
    ++flashChanges_;
}

std::uint8_t VirtualMcu::ReadEeprom(std::size_t address) const
{
    return eeprom_.empty() || ReadsLocked() ? 0xFF : eeprom_[address % eeprom_.size()];
}

void VirtualMcu::WriteEeprom(std::size_t address, std::uint8_t value)
{
    if (eeprom_.empty() || WritesLocked())
        return;
    const std::size_t at = address % eeprom_.size();
    if (!eepromStuck_[at])
        eeprom_[at] = value;
}

// Replaces the earlier choice instead of adding to it, so empty lists make every cell work again.
// The checks for an empty memory keep the modulo from dividing by zero.
void VirtualMcu::SetStuckCells(const std::vector<std::uint32_t>& flash, const std::vector<std::uint32_t>& eeprom)
{
    flashStuck_.assign(flash_.size(), false);
    eepromStuck_.assign(eeprom_.size(), false);
    if (!flash_.empty())
        for (const std::uint32_t position : flash)
            flashStuck_[position % flash_.size()] = true;
    if (!eeprom_.empty())
        for (const std::uint32_t address : eeprom)
            eepromStuck_[address % eeprom_.size()] = true;
}

bool VirtualMcu::EesaveProgrammed() const
{
    const int position = description_.EesavePosition;
    if (position < 0)
        return false;
    // Position 0x13 picks bit 3 of byte 1, the high fuse; a 0 there means programmed.
    return (configuration_[(position >> 4) & 3] & (1u << (position & 7))) == 0;
}

// Runs in any lock mode, since it is the way out of one. Flash is blanked even by an erase that
// leaves the lock byte as it was.
void VirtualMcu::ChipErase()
{
    flash_.assign(flash_.size(), 0xFF);
    pageBuffer_.assign(pageBuffer_.size(), 0xFF);
    if (!EesaveProgrammed())
        for (std::size_t a = 0; a < eeprom_.size(); ++a)
            if (!eepromStuck_[a])
                eeprom_[a] = 0xFF;
    // A chip with a weak erase keeps its lock bits through the first erases.
    if (lockSurvivesErases_ > 0)
        --lockSurvivesErases_;
    else
        configuration_[Lock] = 0xFF;
    ++erases_;
    ++flashChanges_;
}

// Assigns where the lock byte is ANDed, so a fuse bit can return to 1 without an erase.
void VirtualMcu::WriteFuse(ConfigurationByte fuse, std::uint8_t value)
{
    if (!WritesLocked())
        configuration_[fuse] = value;
}

std::uint8_t VirtualMcu::Instruction(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    const std::size_t word = static_cast<std::size_t>(b2) << 8 | b3;
    switch (b1) {
    // ORing the lock value with 0xC0 leaves the top two bits alone: b4 = 0x3C turns a lock byte of
    // 0xFF into 0xFC, after which reads are refused as well as writes.
    case 0xAC:
        if (b2 == 0x80)
            ChipErase();
        else if (b2 == 0xA0)
            WriteFuse(FuseLow, b4);
        else if (b2 == 0xA8)
            WriteFuse(FuseHigh, b4);
        else if (b2 == 0xA4)
            WriteFuse(FuseExtended, b4);
        else if ((b2 & 0xE0) == 0xE0)
            configuration_[Lock] &= static_cast<std::uint8_t>(b4 | 0xC0);  // lock bits only get programmed
        return b3;
    case 0x30: return b3 < 3 ? description_.Signature[b3] : 0xFF;
    case 0x38: return description_.Calibration;
    // This opcode and the next each serve two configuration bytes, told apart by b2.
    case 0x50: return configuration_[b2 == 0x08 ? FuseExtended : FuseLow];
    case 0x58: return configuration_[b2 == 0x08 ? FuseHigh : Lock];
    case 0x20: return ReadFlash(2 * word);
    case 0x28: return ReadFlash(2 * word + 1);
    case 0xA0: return ReadEeprom(word);
    case 0xC0: WriteEeprom(word, b4); return 0;
    // The word number comes from b3 alone: word 5 loads byte 10 here and byte 11 through 0x48.
    case 0x40: LoadFlash(2 * b3, b4); return 0;
    case 0x48: LoadFlash(2 * b3 + 1, b4); return 0;
    case 0x4C: WritePage(2 * word); return 0;
    default: return 0;
    }
}
