#include "UnitVocabulary.h"

namespace {

struct StartCommand {
    std::uint16_t word;
    std::int64_t durationMs;
};

// Durations are what an operator would see on a real unit, rounded: the keyboard test
// waits for twelve key presses, the indication test for the operator's '*', the message
// series takes a while on the telephone line. The line transmit-level generator really
// runs until the operator stops it; here it ends after a while so that an unattended
// healthy station never hangs. The telephone relay (0x4100) is stopped by the station.
constexpr StartCommand kStartCommands[] = {
    {0x0D00, 12'000}, {0x0D01, kUnitNeverEnds}, {0x0D80, 12'000}, {0x0D81, kUnitNeverEnds},
    {0x1100, 15'000},
    {0x1500, 2'000}, {0x1501, 2'000}, {0x1502, kUnitNeverEnds}, {0x1503, kUnitNeverEnds},
    {0x1900, 3'000}, {0x1901, 3'000},
    {0x1D00, 3'000}, {0x1D01, kUnitNeverEnds},
    {0x2500, 3'000}, {0x2501, kUnitNeverEnds},
    {0x2900, 10'000}, {0x2901, 10'000}, {0x2902, 10'000}, {0x2903, 10'000},
    {0x2904, 10'000}, {0x2905, 10'000}, {0x2906, 10'000}, {0x2907, 10'000},
    {0x3110, 20'000},
    {0x3514, 5'000},
    {0x3900, 15'000},
    {0x3D00, 9'000},
    {0x4100, kUnitNeverEnds},
    {0x4500, 3'000}, {0x4501, 3'000},
};

const StartCommand* Find(std::uint16_t word)
{
    for (const StartCommand& c : kStartCommands)
        if (c.word == word)
            return &c;
    return nullptr;
}

}  // namespace

bool IsUnitStartCommand(std::uint16_t word)
{
    return Find(word) != nullptr;
}

bool IsUnitCommand(std::uint16_t word)
{
    return word == kUnitPoll || word == kUnitAbort || IsUnitStartCommand(word);
}

std::int64_t UnitDefaultDurationMs(std::uint16_t word)
{
    const StartCommand* c = Find(word);
    return c ? c->durationMs : 0;
}
