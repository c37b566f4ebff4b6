#pragma once
// The serial in-system programmer of the station, simulated: it speaks the programmer's
// command protocol on a byte stream and drives a VirtualMcu.
//
// Wire format (station -> programmer: command letter and argument bytes; programmer ->
// station: the reply; "ack" is 0x0D, "?" is 0x3F):
//   'T' dev        ack           select device type (bit 4: 5 V supply, bit 6: word-addressed flash)
//   'P'            ack           enter programming mode
//   'B' poll       ack           polling byte
//   'x' / 'y'      ack           indicator on / off
//   'L'            ack           leave programming mode
//   'S' 'F'        version text  (no terminator; the station reads until the line is quiet)
//   's'            sig2 sig1 sig0
//   'e'            ack           chip erase
//   'A' hi lo      ack           set the address (words for flash of word-addressed chips, bytes otherwise)
//   'R'            hi lo         read a flash word (one byte on byte-addressed chips), address + 1
//   'c' d / 'C' d  ack           load low / high byte into the page buffer; 'C' advances the address
//   'm'            ack           write the page that holds the address
//   'd'            data          read an EEPROM byte, address + 1
//   'D' d          ack           write an EEPROM byte, address + 1
//   ':' i1 i2 i3   result ack    serial-programming instruction, fourth byte 0x00 clocked by the programmer
//   ';' i1 i2 i3 i4  ack         serial-programming instruction
//   'u' d          miso          one byte through the SPI relay (0xFF in programming mode,
//                                where the chip is held in reset and its firmware does not run)
// The memory commands ('s' 'e' 'R' 'c' 'C' 'm' 'd' 'D' ':' ';') need programming mode;
// outside it they answer a single "?", as does an unknown letter. ESC (0x1B) is ignored.
//
// Faults on demand make it answer wrongly to chosen commands, to test the station's
// handling of a flaky line or programmer.
#include "sim/Recorder.h"
#include "sim/link/SerialDevice.h"
#include "sim/programmer/SpiTarget.h"
#include "sim/programmer/VirtualMcu.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class ProgrammerFault : std::uint8_t {
    NoAnswer,   // the reply is not sent at all
    WrongByte,  // the last byte of the reply is wrong (an ack becomes '?')
    ShortReply, // the last byte of the reply is missing
};

struct ProgrammerFaultRule {
    ProgrammerFault Fault = ProgrammerFault::NoAnswer;
    std::uint8_t Command = 0;  // command letter it hits; 0: every command
    int Skip = 0;              // matching commands answered well before it strikes
    int Times = -1;            // how many replies it spoils; -1: all
};

class VirtualProgrammer final : public SerialDevice {
public:
    explicit VirtualProgrammer(VirtualMcu& mcu, SpiTarget* target = nullptr);

    void Receive(std::uint8_t byte, std::int64_t arrivalNs, std::vector<std::uint8_t>& reply) override;

    void AttachTarget(SpiTarget* target) { target_ = target; }
    void AddFault(const ProgrammerFaultRule& rule) { faults_.push_back(rule); }
    void ClearFaults() { faults_.clear(); }
    // The programmer takes and carries out every command but its replies never reach the
    // station, as with a dead transmit line ("programmer silent" in a scenario).
    void SetSilent(bool silent) { silent_ = silent; }
    bool Silent() const { return silent_; }

    struct Command {
        std::vector<std::uint8_t> Bytes;  // letter and arguments as received
        std::int64_t AtNs;                // when its last byte arrived
    };
    // The commands received, the latest Recorder::kDefaultLimit of them, while the log is
    // kept (from the start unless switched off; the virtual station switches it off).
    std::vector<Command> Commands() const { return log_.Entries(); }
    void ClearCommands() { log_.Clear(); }
    void SetKeepLog(bool keep) { log_.SetOn(keep); }
    bool KeepsLog() const { return log_.On(); }
    void SetLogLimit(std::size_t entries) { log_.SetLimit(entries); }
    // Every command received, logged or not.
    std::uint64_t CommandCount() const { return commandCount_; }
    void ZeroCommandCount() { commandCount_ = 0; }
    // The latest command received, letter and arguments, logged or not; empty before the first.
    std::span<const std::uint8_t> LastCommand() const { return {last_.data(), lastLength_}; }

    bool Programming() const { return programming_; }
    bool Indicator() const { return indicator_; }
    std::uint8_t DeviceCode() const { return deviceCode_; }
    std::uint8_t PollingByte() const { return pollingByte_; }

    static constexpr const char* kVersionText = "TestPN420 simulated programmer 1.0";

private:
    void Execute(const std::vector<std::uint8_t>& command, std::vector<std::uint8_t>& reply);
    void ExecuteMemory(const std::vector<std::uint8_t>& command, std::vector<std::uint8_t>& reply);
    void Spoil(std::uint8_t letter, std::vector<std::uint8_t>& reply);

    VirtualMcu& mcu_;
    SpiTarget* target_;
    std::vector<ProgrammerFaultRule> faults_;
    Recorder<Command> log_ {true};
    std::uint64_t commandCount_ = 0;
    std::array<std::uint8_t, 5> last_ {};  // the longest command is five bytes
    std::size_t lastLength_ = 0;
    bool silent_ = false;
    std::vector<std::uint8_t> pending_;
    bool programming_ = false;
    bool indicator_ = false;
    std::uint8_t deviceCode_ = 0;
    std::uint8_t pollingByte_ = 0;
    std::uint32_t address_ = 0;
};
