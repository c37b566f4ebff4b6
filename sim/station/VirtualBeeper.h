#pragma once
// A beeper that makes no sound but takes its time on the virtual clock, and keeps the
// tones it was asked for.
#include "platform/Beeper.h"
#include "platform/Clock.h"

#include <vector>

class VirtualBeeper final : public Beeper {
public:
    explicit VirtualBeeper(Clock& clock) : clock_(clock) {}
    void Beep(unsigned frequencyHz, unsigned durationMs) override
    {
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
