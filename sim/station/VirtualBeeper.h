#pragma once
// A beeper that makes no sound but takes its time on the virtual clock, and keeps the
// latest tones it was asked for (two a unit, for a whole shift: only the latest).
#include "platform/Beeper.h"
#include "platform/Clock.h"

#include <cstddef>
#include <vector>

class VirtualBeeper final : public Beeper {
public:
    static constexpr std::size_t kTonesKept = 64;

    explicit VirtualBeeper(Clock& clock) : clock_(clock) {}
    void Beep(unsigned frequencyHz, unsigned durationMs) override
    {
        if (beeps.size() >= kTonesKept)
            beeps.erase(beeps.begin());
        beeps.push_back({frequencyHz, durationMs});
        clock_.Sleep(durationMs);
    }
    struct Tone {
        unsigned frequencyHz;
        unsigned durationMs;
    };
    std::vector<Tone> beeps;

private:
    Clock& clock_;
};
