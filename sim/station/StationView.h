#pragma once
// What the training stand's panel shows of the virtual station: a copy of the simulated
// devices' state taken at one moment. Taking it only reads; the simulation never knows
// whether anyone looks. Cheap enough to take a few times a second.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VirtualStation;

struct StationView {
    // The stand: each line the station drives (output) or reads (input), by name.
    struct Lamp {
        std::string name;  // "Нагрузка 12В", "Ослабление", "IND", "Реле телефона", ...
        bool output = false;  // driven by the station (else: read by it)
        // The line's level now: an output as the station set it, the unit's IND and relay
        // as the unit drives them, NetReply as the station last read it.
        bool on = false;
        bool read = false;  // an input as the station last read it
    };
    std::uint8_t data = 0, control = 0, status = 0;  // the three registers
    std::vector<Lamp> lamps;

    // The unit.
    std::optional<std::uint16_t> runningCommand;  // the word whose operation runs now
    std::optional<std::uint16_t> lastCommand;     // the last word received, polls left out
    std::optional<std::uint8_t> lastResult;       // the last operation's result code
    std::string firmware;      // "тестовая", "рабочая", "стёрта", "другая"
    bool locked = false;       // lock bits programmed
    bool settingsValid = false;  // the EEPROM holds a settings block with its right checksum
    bool supplyOn = true;

    // The programmer.
    bool programmerPresent = true;  // its COM port can be opened
    bool programmerOpen = false;    // the station has the port open now
    bool programming = false;       // in programming mode
    std::string lastProgrammerCommand;  // "'P'", "'u' 28", ... empty before the first
    std::uint64_t programmerCommands = 0;

    // The network controller and the power line.
    bool controllerConfigured = false;
    std::string lastFrameSent;      // hex bytes, "D4 6F 00 01"
    std::string lastFrameReturned;  // hex bytes of its reply, empty for none
    // Request words that went out on the power line, and those whose answer the line
    // lost: since the station started (or the last fresh unit), and in the last test
    // (since the controller's last reset).
    std::uint64_t packetsSent = 0;
    std::uint64_t packetsLost = 0;
    std::uint64_t lastTestPacketsSent = 0;
    std::uint64_t lastTestPacketsLost = 0;

    // The receivers, in index order.
    struct Receiver {
        std::uint32_t serialNumber = 0;
        bool open = false;
        std::uint8_t state = 0;  // the state byte it reports
        std::vector<std::string> messages;  // the latest messages it received, oldest first
    };
    std::vector<Receiver> receivers;

    // The clocks: the virtual one, and the wall clock since the station started.
    std::int64_t virtualNs = 0;
    std::int64_t wallNs = 0;
};

StationView ViewOf(const VirtualStation& station);
