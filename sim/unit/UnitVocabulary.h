#pragma once
// What the unit's test firmware understands: its command words, the bits of its status
// word, and how long each operation lasts on a healthy unit. The simulated unit and the
// scenario parser share this table; the station's own command channel keeps its own,
// so that a mistake on one side shows up as a disagreement in the tests.
#include <cstdint>

inline constexpr std::uint16_t kUnitPoll = 0x0000;
inline constexpr std::uint16_t kUnitAbort = 0x0900;
inline constexpr std::uint16_t kUnitPowerTest = 0x3900;

inline constexpr std::uint16_t kUnitRunning = 0x4000;    // low byte: code of the command running
inline constexpr std::uint16_t kUnitDone = 0x2000;       // low byte: result code
inline constexpr std::uint16_t kUnitPowerFlag = 0x1000;  // only while the power-supply test runs

inline constexpr std::uint8_t kUnitResultNoReceiver = 12;         // "Нет ответа от RQ550L"
inline constexpr std::uint8_t kUnitResultNoAcknowledgement = 13;  // "Нет подтверждения от RQ550L"
inline constexpr std::uint8_t kUnitResultStopped = 250;           // "Операция прекращена"
inline constexpr std::uint8_t kUnitResultBadCommand = 254;        // "Неверная команда"

// An operation that runs until the station aborts it.
inline constexpr std::int64_t kUnitNeverEnds = -1;

// A word that starts an operation (every word of the vocabulary but poll and abort).
bool IsUnitStartCommand(std::uint16_t word);
// A word of the vocabulary: poll, abort or a start command.
bool IsUnitCommand(std::uint16_t word);
// How long the operation of a start command lasts on a healthy unit, in milliseconds,
// or kUnitNeverEnds. Cyclic variants repeat their check until they are aborted.
std::int64_t UnitDefaultDurationMs(std::uint16_t word);
