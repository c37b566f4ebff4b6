/*
 * Plays the unit's end of a byte-by-byte exchange, turning each byte clocked in into one byte
 * back. Transfer first handles a long pause and silence faults, then Take sorts the byte by
 * position_ into symbol or mark handling, and Answer applies the remaining faults and moves on.
 * The tenth good answer of a phase reaches EndPhase, which runs the gathered word or opens the
 * next exchange. All of these share phase_, position_, word_, shown_ and invalidInARow_, so the
 * functions that begin a phase again reset them together.
 */
#include "VirtualUnit.h"

#include "sim/unit/UnitSymbols.h"
#include "sim/unit/UnitVocabulary.h"

namespace {

// 0xFF & 0x3C is 0x3C, not 0x28, so this byte can't pass for a symbol.
constexpr std::uint8_t kNoSymbol = 0xFF;
constexpr int kSymbols = 8;
constexpr int kPhaseLength = 10;  // eight symbols and two marks

bool IsCleanSymbol(std::uint8_t byte)
{
    return IsUnitSymbol(byte) && !IsCorruptedUnitSymbol(byte);
}

std::uint8_t PairOf(std::uint16_t word, int position)
{
    // Position 0 shifts by 14 and position 7 by 0; for 0x3D00, position 1 shifts by 12 and gives
    // 3.
    return static_cast<std::uint8_t>((word >> (14 - 2 * position)) & 0x03);
}

}  // namespace

VirtualUnit::VirtualUnit(Clock& clock, const UnitScript& script)
    : clock_(clock), operations_(clock, script.commands), faults_(script.faults)
{
    shown_ = operations_.Status();
}

void VirtualUnit::SetScript(const UnitScript& script)
{
    operations_.SetRules(script.commands);
    faults_.SetRules(script.faults);
}

std::uint8_t VirtualUnit::Transfer(std::uint8_t mosi)
{
    ++counters_.bytes;
    const std::int64_t now = clock_.NowNs();
    // Invalid answers leave position_ at 0, so a phase stuck on its first byte is recognised by
    // invalidInARow_ instead.
    const bool midPhase = position_ != 0 || invalidInARow_ != 0;
    if (lastByteNs_ && resyncGapNs_ > 0 && now - *lastByteNs_ > resyncGapNs_ && midPhase) {
        ++counters_.gapResyncs;
        Restart();
    }
    lastByteNs_ = now;
    if (const auto silent = faults_.Silence(Place()))
        return AnswerInvalid(*silent);
    return Take(mosi);
}

std::uint8_t VirtualUnit::Take(std::uint8_t mosi)
{
    if (!IsCleanSymbol(mosi)) {
        ++counters_.strayBytes;
        return AnswerInvalid(kNoSymbol);
    }
    return position_ < kSymbols ? TakeSymbol(mosi) : TakeMark(mosi);
}

std::uint8_t VirtualUnit::TakeSymbol(std::uint8_t mosi)
{
    if (phase_ == Phase::Status && mosi != kUnitZeroSymbol) {
        // The station is sending a command where the unit expected a status reading.
        ++counters_.byteResyncs;
        // position_ stays, since the 0x28 bytes already taken count as zero pairs: for 0x0900 the
        // switch comes at position 2, with word_ rightly 0.
        phase_ = Phase::Command;
        word_ = 0;
        ++exchange_;
    }
    return Answer(UnitSymbol(PairOf(shown_, position_)), mosi & 0x03);
}

std::uint8_t VirtualUnit::TakeMark(std::uint8_t mosi)
{
    if (mosi != kUnitEndMark) {
        ++counters_.byteResyncs;
        if (phase_ == Phase::Status && mosi != kUnitZeroSymbol)
            BeginCommandPhase();
        else
            Restart();
        // position_ is 0 by now, so the same byte is taken as the first symbol of the phase just
        // begun.
        return TakeSymbol(mosi);
    }
    return Answer(kUnitEndMark, 0);
}

// Gives the right answer unless a fault spoils it, and moves on when the station will
// take the answer as good.
std::uint8_t VirtualUnit::Answer(std::uint8_t right, std::uint8_t pair)
{
    if (const auto wrong = faults_.Spoil(Place(), right)) {
        // No symbol at all is no reply: the station tries the same byte again.
        if (!IsUnitSymbol(*wrong))
            return AnswerInvalid(*wrong);
        if (position_ < kSymbols)
            ++counters_.corruptedReplies;
        else
            ++counters_.wrongEndMarks;
        Restart();
        return *wrong;
    }
    if (invalidInARow_ >= kStationFailedAt) {
        Restart();
        return right;
    }
    invalidInARow_ = 0;
    // Pairs enter from the right, so eight of them fill the word and push out anything older.
    if (phase_ == Phase::Command && position_ < kSymbols)
        word_ = static_cast<std::uint16_t>((word_ << 2) | pair);
    if (++position_ == kPhaseLength)
        EndPhase();
    return right;
}

std::uint8_t VirtualUnit::AnswerInvalid(std::uint8_t byte)
{
    ++counters_.invalidReplies;
    // Silence, stray bytes and invalid fault answers all add to this one run.
    if (++invalidInARow_ >= kStationTries)
        Restart();
    return byte;
}

UnitPlace VirtualUnit::Place() const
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
        // The word has not been executed yet, so its coming arrival is one past the count.
        p.arrival = operations_.Arrivals(word_) + 1;
    }
    return p;
}

void VirtualUnit::EndPhase()
{
    if (phase_ == Phase::Status) {
        ++counters_.exchanges;
        BeginCommandPhase();
        return;
    }
    log_.Add({word_, clock_.NowNs()});
    if (word_ != kUnitPoll)
        lastCommand_ = word_;
    shown_ = operations_.Execute(word_);
    if (listener_)
        listener_(word_, shown_);
    arrival_ = operations_.Arrivals(word_);
    phase_ = Phase::Status;
    position_ = 0;
    invalidInARow_ = 0;
}

void VirtualUnit::Restart()
{
    if (phase_ == Phase::Command) {
        ++counters_.commandRestarts;
        word_ = 0;
        // Only a command phase refreshes the status; a status phase must repeat the word it was
        // showing.
        shown_ = operations_.Status();
    } else {
        ++counters_.statusRestarts;
    }
    position_ = 0;
    invalidInARow_ = 0;
}

void VirtualUnit::BeginCommandPhase()
{
    phase_ = Phase::Command;
    position_ = 0;
    word_ = 0;
    shown_ = operations_.Status();
    invalidInARow_ = 0;
    ++exchange_;
}
