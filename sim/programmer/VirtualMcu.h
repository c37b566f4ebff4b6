#pragma once
// The target microcontroller as its serial-programming interface sees it: flash with a
// page buffer, EEPROM, the four configuration bytes (low fuse, high fuse, extended
// fuse, lock) and the signature.
//
// Memories behave as on the silicon: programming a flash page or a lock byte can only
// turn bits from 1 to 0, and only a chip erase brings them back; the erase keeps the
// EEPROM when the EESAVE fuse is programmed (reads 0).
//
// The lock bits guard the memories until a chip erase clears them: with LB1 programmed
// (mode 2) the flash, the EEPROM and the fuses take no more writes; with LB2 as well
// (mode 3) the flash and the EEPROM cannot be read either, and every read gives 0xFF.
// The lock byte itself can always be programmed further, and read like the fuses.
//
// A worn-out cell takes no more writes, and reads give what it holds. A flash cell takes
// no programming, through the page buffer or byte by byte without one, but the chip
// erase, a mechanism of its own, still brings it to 0xFF: after an erase it stays blank
// whatever is written. An EEPROM cell keeps what it holds through its byte writes and
// the erase alike.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct McuDescription {
    std::string Name;
    std::size_t FlashBytes = 0;
    std::size_t EepromBytes = 0;
    std::size_t PageBytes = 0;  // 0: no page buffer, loaded bytes go straight to flash
    bool WordAddressed = true;  // flash is addressed in 16-bit words
    std::array<std::uint8_t, 3> Signature {0xFF, 0xFF, 0xFF};  // bytes 0, 1, 2
    int EesavePosition = -1;  // 0xBN: bit N of configuration byte B; -1 when the chip has none
    std::array<std::uint8_t, 4> FactoryConfiguration {0xFF, 0xFF, 0xFF, 0xFF};
    std::uint8_t Calibration = 0xA8;
};

class VirtualMcu {
public:
    enum ConfigurationByte { FuseLow = 0, FuseHigh = 1, FuseExtended = 2, Lock = 3 };

    explicit VirtualMcu(McuDescription description);

    const McuDescription& Description() const { return description_; }

    // Program memory by byte position (word w at 2w and 2w+1, low byte first).
    // Every non-const look at the flash counts as a change of it (see FlashChanges).
    std::vector<std::uint8_t>& Flash()
    {
        ++flashChanges_;
        return flash_;
    }
    std::vector<std::uint8_t>& Eeprom() { return eeprom_; }
    std::array<std::uint8_t, 4>& Configuration() { return configuration_; }
    const std::vector<std::uint8_t>& Flash() const { return flash_; }
    const std::vector<std::uint8_t>& Eeprom() const { return eeprom_; }
    const std::array<std::uint8_t, 4>& Configuration() const { return configuration_; }
    std::size_t PageWrites() const { return pageWrites_; }
    std::size_t Erases() const { return erases_; }
    // Goes up whenever the flash may have changed (a page written, an erase, a byte loaded
    // straight into it, a hand on Flash()), so a look at it can tell it has not.
    std::uint64_t FlashChanges() const { return flashChanges_; }

    std::uint8_t ReadFlash(std::size_t bytePosition) const;
    // Puts a byte into the page buffer (or straight into flash without one).
    void LoadFlash(std::size_t bytePosition, std::uint8_t value);
    // Programs the page holding bytePosition from the page buffer and empties the buffer.
    void WritePage(std::size_t bytePosition);
    std::uint8_t ReadEeprom(std::size_t address) const;
    void WriteEeprom(std::size_t address, std::uint8_t value);
    void ChipErase();
    // The next `erases` chip erases leave the lock byte as it is.
    void KeepLockThroughErases(int erases) { lockSurvivesErases_ = erases; }
    // The cells, by byte position, that take no more writes from now on; every other cell
    // works. Positions beyond a memory wrap, as its addresses do.
    void SetStuckCells(const std::vector<std::uint32_t>& flash, const std::vector<std::uint32_t>& eeprom);

    // One four-byte serial-programming instruction; returns the byte the chip shifts
    // out while the fourth byte goes in.
    std::uint8_t Instruction(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);

    // Lock modes 2 and 3: writes refused; mode 3: reads refused too.
    bool WritesLocked() const { return (configuration_[Lock] & 0x01) == 0; }
    bool ReadsLocked() const { return (configuration_[Lock] & 0x03) == 0; }

private:
    bool EesaveProgrammed() const;
    void WriteFuse(ConfigurationByte fuse, std::uint8_t value);

    McuDescription description_;
    std::vector<std::uint8_t> flash_;
    std::vector<std::uint8_t> eeprom_;
    std::vector<std::uint8_t> pageBuffer_;
    std::vector<bool> flashStuck_;   // one per flash byte
    std::vector<bool> eepromStuck_;  // one per EEPROM byte
    std::array<std::uint8_t, 4> configuration_;
    std::size_t pageWrites_ = 0;
    std::size_t erases_ = 0;
    std::uint64_t flashChanges_ = 0;
    int lockSurvivesErases_ = 0;
};
