#pragma once
// The state of the unit's microcontroller when the station first sees it, as a scenario
// tells it. Plain data; the virtual station prepares the simulated chip from it.
#include <cstdint>
#include <vector>

struct ChipScript {
    enum class Eeprom : std::uint8_t {
        Settings,     // a customer's settings block with its right checksum
        Erased,       // every byte 0xFF
        BadChecksum,  // a settings block whose checksum does not match
    };
    Eeprom eeprom = Eeprom::Settings;
    // The chip comes locked, as a unit that left the station with protection set; its
    // lock bits stay through this many erases.
    int lockSurvivesErases = 0;
    // Worn-out cells that take no more writes, by byte address, in the order the
    // scenario names them: a flash cell still goes to 0xFF in an erase, an EEPROM cell
    // keeps what it holds through writes and erases alike (sim/programmer/VirtualMcu.h).
    std::vector<std::uint32_t> stuckFlash;
    std::vector<std::uint32_t> stuckEeprom;

    bool operator==(const ChipScript&) const = default;
};
