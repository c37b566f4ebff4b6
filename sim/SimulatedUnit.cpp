/*
 * Plays the unit's side of a byte-wise exchange in which each byte received gets one byte back. A
 * command phase collects a 16-bit word from eight two-bit symbols, closed by two end marks, while
 * sending back a status word; the status phase after it returns what executing the command gave.
 * Transfer passes a byte down to Answer, where position_ advances, and EndPhase switches phases.
 * Long gaps, runs of invalid replies and misplaced marks start a phase again, and scripted faults
 * can silence or spoil an answer.
 */
#include "SimulatedUnit.h"

namespace {

constexpr std::uint8_t kZeroSymbol = 0x28;
// The same byte is also the symbol for pair 2 (0x80 | 0x28 | 0x02), so only position_ tells a mark
// from a symbol.
constexpr std::uint8_t kEndMark = 0xAA;
constexpr std::uint8_t kNoSymbol = 0xFF;
constexpr int kSymbols = 8;
constexpr int kPhaseLength = 10;  // eight symbols and two marks

bool IsValidSymbol(std::uint8_t byte)
{
    return (byte & 0x3C) == 0x28;
}

// Both copies of the pair must agree: 0x29 is valid but not clean, as its top pair is 0 and its
// bottom pair 1.
bool IsCleanSymbol(std::uint8_t byte)
{
    return IsValidSymbol(byte) && (byte >> 6) == (byte & 0x03);
}

std::uint8_t PairOf(std::uint16_t word, int position)
{
    // Highest pair first: for 0x1234, position 3 shifts by 8 and gives 2.
    return static_cast<std::uint8_t>((word >> (14 - 2 * position)) & 0x03);
}

std::uint8_t SymbolOf(std::uint8_t pair)
{
    return static_cast<std::uint8_t>((pair << 6) | 0x28 | pair);
}

}  // namespace

SimulatedUnit::SimulatedUnit(Clock& clock, const UnitScript& script)
    : clock_(clock), operations_(clock, script.commands), faults_(script.faults)
{
    shown_ = operations_.Status();
}

std::uint8_t SimulatedUnit::Transfer(std::uint8_t mosi)
{
    ++counters_.bytes;
    const std::int64_t now = clock_.NowNs();
    // Invalid replies leave position_ alone, so a phase can be under way at position 0 too.
    const bool midPhase = position_ != 0 || invalidInARow_ != 0;
    if (lastByteNs_ && now - *lastByteNs_ > kResyncGapNs && midPhase) {
        ++counters_.gapResyncs;
        Restart();
    }
    lastByteNs_ = now;
    if (const auto silent = faults_.Silence(Place()))
        return AnswerInvalid(*silent);
    return Take(mosi);
}

std::uint8_t SimulatedUnit::Take(std::uint8_t mosi)
{
    if (!IsCleanSymbol(mosi)) {
        ++counters_.strayBytes;
        return AnswerInvalid(kNoSymbol);
    }
    return position_ < kSymbols ? TakeSymbol(mosi) : TakeMark(mosi);
}

std::uint8_t SimulatedUnit::TakeSymbol(std::uint8_t mosi)
{
    if (phase_ == Phase::Status && mosi != kZeroSymbol) {
        // The station is sending a command where the unit expected a status reading.
        ++counters_.byteResyncs;
        phase_ = Phase::Command;
        word_ = 0;
        ++exchange_;
    }
    return Answer(SymbolOf(PairOf(shown_, position_)), mosi & 0x03);
}

std::uint8_t SimulatedUnit::TakeMark(std::uint8_t mosi)
{
    if (mosi != kEndMark) {
        ++counters_.byteResyncs;
        if (phase_ == Phase::Status && mosi != kZeroSymbol)
            BeginCommandPhase();
        else
            Restart();
        // position_ is 0 again, so this byte counts as the first symbol of the new phase.
        return TakeSymbol(mosi);
    }
    return Answer(kEndMark, 0);
}

// Gives the right answer unless a fault spoils it, and moves on when the station will
// take the answer as good.
std::uint8_t SimulatedUnit::Answer(std::uint8_t right, std::uint8_t pair)
{
    if (const auto wrong = faults_.Spoil(Place(), right)) {
        // No symbol at all is no reply: the station tries the same byte again.
        if (!IsValidSymbol(*wrong))
            return AnswerInvalid(*wrong);
        if (position_ < kSymbols)
            ++counters_.corruptedReplies;
        else
            ++counters_.wrongEndMarks;
        Restart();
        return *wrong;
    }
    // A right answer after this many invalid ones is still sent, but the phase starts over instead
    // of advancing.
    if (invalidInARow_ >= kStationFailedAt) {
        Restart();
        return right;
    }
    invalidInARow_ = 0;
    if (phase_ == Phase::Command && position_ < kSymbols)
        word_ = static_cast<std::uint16_t>((word_ << 2) | pair);
    if (++position_ == kPhaseLength)
        EndPhase();
    return right;
}

std::uint8_t SimulatedUnit::AnswerInvalid(std::uint8_t byte)
{
    ++counters_.invalidReplies;
    if (++invalidInARow_ >= kStationTries)
        Restart();
    return byte;
}

UnitPlace SimulatedUnit::Place() const
{
    UnitPlace p;
    const bool symbol = position_ < kSymbols;
    if (phase_ == Phase::Command)
        p.kind = symbol ? UnitPlaceKind::CommandSymbol : UnitPlaceKind::CommandMark;
    else
        p.kind = symbol ? UnitPlaceKind::StatusSymbol : UnitPlaceKind::StatusMark;
    p.index = symbol ? position_ + 1 : position_ - kSymbols + 1;
    p.exchange = exchange_;
    if (phase_ == Phase::Status) {
        p.word = word_;
        p.arrival = arrival_;
    } else if (!symbol) {
        p.word = word_;
        // The word is executed only after its second mark, so the arrival under way is not counted
        // yet.
        p.arrival = operations_.Arrivals(word_) + 1;
    }
    return p;
}

void SimulatedUnit::EndPhase()
{
    if (phase_ == Phase::Status) {
        ++counters_.exchanges;
        BeginCommandPhase();
        return;
    }
    if (keepLog_)
        log_.push_back({word_, clock_.NowNs()});
    shown_ = operations_.Execute(word_);
    arrival_ = operations_.Arrivals(word_);
    phase_ = Phase::Status;
    position_ = 0;
    invalidInARow_ = 0;
}

// A status restart keeps word_ and shown_, so the same result is sent again without a second
// Execute.
void SimulatedUnit::Restart()
{
    if (phase_ == Phase::Command) {
        ++counters_.commandRestarts;
        word_ = 0;
        shown_ = operations_.Status();
    } else {
        ++counters_.statusRestarts;
    }
    position_ = 0;
    invalidInARow_ = 0;
}

void SimulatedUnit::BeginCommandPhase()
{
    phase_ = Phase::Command;
    position_ = 0;
    word_ = 0;
    shown_ = operations_.Status();
    invalidInARow_ = 0;
    ++exchange_;
}
