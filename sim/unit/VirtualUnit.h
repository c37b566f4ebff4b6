#pragma once
// The unit's test firmware behind the programmer's SPI relay, living on the station's
// clock. Operations take their time on that clock and end by themselves; a scenario
// (sim/unit/UnitScript.h) sets their results and durations and the faults on the wire.
//
// Wire format, as the unit sees it. Each byte the station clocks in brings one back.
// A symbol carries two bits s as the byte (s << 6) | 0x28 | s: 0x28, 0x69, 0xAA, 0xEB.
// A byte is a valid symbol when (byte & 0x3C) == 0x28, and corrupted when its bits 7..6
// differ from its bits 1..0 (sim/unit/UnitSymbols.h).
//
//   Command phase: the station sends a command word.
//     symbols 1..8  in:  the word's bit pairs, bits 15..14 first
//                   out: the unit's status word, pair by pair, as it stood when the phase
//                        began (any valid symbol would do; the status makes a poll read
//                        right even if station and unit disagree about the phase)
//     marks 1..2    in:  0xAA   out: 0xAA
//     After mark 2 the unit runs the word; its answer becomes the exchange's status word.
//   Status phase: the station reads that status word.
//     symbols 1..8  in:  0x28   out: the status word's pairs, bits 15..14 first
//     marks 1..2    in:  0xAA   out: 0xAA
//     After mark 2 the next exchange begins with a command phase.
//
// The station sends each byte up to 75 times until it gets a valid symbol back. When the
// valid reply came only after 71 or more tries, when the reply was a corrupted symbol, or
// when an end mark was answered with anything but 0xAA, it sleeps 500 ms and begins the
// phase it was in again (the command phase, or only the status phase). The unit keeps in
// step with it so:
//   - A byte answered with an invalid symbol does not move the unit on: the station sends
//     it again.
//   - When the unit gave the station a reason to begin again (a corrupted symbol, a wrong
//     end mark, its 75th invalid answer in a row, a valid answer after 71 invalid ones),
//     it goes back to the start of its phase at once.
//   - A pause of more than 200 ms since the last byte, in the middle of a phase, sends it
//     back to the start of that phase: between two bytes of a phase the station pauses
//     that long only when it begins the phase again. (SetResyncGapNs changes the 200 ms
//     for a unit in real time on a busy machine, where a pause can also be the system's.)
//   - A byte that cannot belong where the unit stands shows where the station is:
//       status symbols, a valid symbol other than 0x28: the station is sending a command;
//         the 0x28 bytes so far in the phase were its first pairs (zeros), and the unit
//         goes on in a new exchange's command phase from there;
//       command marks, a valid symbol other than 0xAA: the station began the command
//         again, and this is its first symbol;
//       status marks, 0x28: the station began reading the status again; another valid
//         symbol: it began a new command.
//     A byte that is no valid symbol at all (the station never sends one) is answered
//     0xFF and changes nothing.
//   The status word of an exchange stays the same when its status phase begins again.
//
// Exchanges are counted from 1 since switch-on (a phase begun again is the same
// exchange), and the arrivals of each command word from 1; fault rules choose by these.
#include "platform/Clock.h"
#include "sim/Recorder.h"
#include "sim/programmer/SpiTarget.h"
#include "sim/unit/UnitFaults.h"
#include "sim/unit/UnitOperations.h"
#include "sim/unit/UnitScript.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class VirtualUnit final : public SpiTarget {
public:
    explicit VirtualUnit(Clock& clock, const UnitScript& script = {});

    std::uint8_t Transfer(std::uint8_t mosi) override;

    // The status word as it stands now, and the command whose operation runs (0: none).
    std::uint16_t Status() { return operations_.Status(); }
    std::uint16_t RunningCommand() { return operations_.RunningCommand(); }
    // What a look from outside sees, changing nothing: the command whose operation runs,
    // the last command word run (polls left out) and the last operation's result.
    std::uint16_t RunningCommandSeen() const { return operations_.RunningCommandSeen(); }
    std::optional<std::uint16_t> LastCommand() const { return lastCommand_; }
    std::optional<std::uint8_t> LastResult() const { return operations_.LastResult(); }

    // A new script from the next byte on (sim/unit/UnitScript.h): the command rules for
    // the words that arrive from then and for the result of the operation that ends next
    // (one already running included), the wire faults for the bytes. The exchanges and
    // each word's arrivals go on being counted from switch-on.
    void SetScript(const UnitScript& script);
    // The unit's supply and load (sim/power), which may end an operation or change its result.
    void SetSurroundings(UnitSurroundings* surroundings) { operations_.SetSurroundings(surroundings); }
    // When the running operation started (only meaningful while one runs).
    std::int64_t RunningSinceNs() const { return operations_.RunningSinceNs(); }
    // Wires the unit to a stand: its measurements then read the stand's outputs.
    void SetPins(UnitPins* pins) { operations_.SetPins(pins); }

    // The command words the unit has run, in order, polls included: the latest
    // Recorder::kDefaultLimit of them, while the log is kept (from the start unless
    // switched off; a station polling every 50 ms for hours switches it off).
    struct Received {
        std::uint16_t word;
        std::int64_t atNs;
        bool operator==(const Received&) const = default;
    };
    std::vector<Received> Commands() const { return log_.Entries(); }
    void ClearCommands() { log_.Clear(); }
    void SetKeepLog(bool keep) { log_.SetOn(keep); }
    bool KeepsLog() const { return log_.On(); }
    void SetLogLimit(std::size_t entries) { log_.SetLimit(entries); }

    struct Counters {
        std::uint64_t bytes = 0;             // bytes clocked in
        std::uint64_t exchanges = 0;         // exchanges ended with their second status mark
        std::uint64_t commandRestarts = 0;   // the command phase begun again from its start
        std::uint64_t statusRestarts = 0;    // the status phase begun again from its start
        std::uint64_t gapResyncs = 0;        // of those restarts, after a pause
        std::uint64_t byteResyncs = 0;       // moves made on a byte that could not belong
        std::uint64_t invalidReplies = 0;    // bytes answered with no valid symbol
        std::uint64_t corruptedReplies = 0;  // symbols answered corrupted
        std::uint64_t wrongEndMarks = 0;     // end marks answered with something else
        std::uint64_t strayBytes = 0;        // bytes that were no valid symbol
    };
    const Counters& Count() const { return counters_; }

    // Called with every command word the unit runs and the status word that answers it
    // (the telephone line learns of the message series so).
    void SetCommandListener(std::function<void(std::uint16_t word, std::uint16_t status)> listener)
    {
        listener_ = std::move(listener);
    }

    // The pause after which the unit goes back to the start of its phase; 0: never.
    void SetResyncGapNs(std::int64_t ns) { resyncGapNs_ = ns; }

    static constexpr std::int64_t kResyncGapNs = 200'000'000;
    static constexpr int kStationTries = 75;     // the station gives up a symbol after these
    static constexpr int kStationFailedAt = 71;  // invalid replies the station counts as failure

private:
    enum class Phase : std::uint8_t { Command, Status };

    std::uint8_t Take(std::uint8_t mosi);
    std::uint8_t TakeSymbol(std::uint8_t mosi);
    std::uint8_t TakeMark(std::uint8_t mosi);
    std::uint8_t Answer(std::uint8_t right, std::uint8_t pair);
    std::uint8_t AnswerInvalid(std::uint8_t byte);
    UnitPlace Place() const;
    void EndPhase();
    void Restart();
    void BeginCommandPhase();

    Clock& clock_;
    UnitOperations operations_;
    UnitFaults faults_;
    Phase phase_ = Phase::Command;
    int position_ = 0;          // 0..7 symbols, 8..9 marks
    std::uint16_t word_ = 0;    // command pairs gathered so far
    std::uint16_t shown_ = 0;   // the status word clocked out in this phase
    int exchange_ = 1;
    int arrival_ = 0;           // arrival of the word run in this exchange
    int invalidInARow_ = 0;
    std::optional<std::uint16_t> lastCommand_;
    std::optional<std::int64_t> lastByteNs_;
    std::int64_t resyncGapNs_ = kResyncGapNs;
    Recorder<Received> log_ {true};
    Counters counters_;
    std::function<void(std::uint16_t, std::uint16_t)> listener_;
};
