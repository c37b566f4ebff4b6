#pragma once
// A whole station in software: the devices of the virtual station on one virtual clock.
#include "core/Devices.h"
#include "sim/VirtualClock.h"
#include "sim/VirtualStand.h"

#include <vector>

// A beeper that makes no sound but takes its time on the virtual clock.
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

class VirtualStation {
public:
    VirtualStation() = default;
    VirtualStation(const VirtualStation&) = delete;
    VirtualStation& operator=(const VirtualStation&) = delete;

    StationDevices Devices() { return {clock, stand, beeper}; }

    VirtualClock clock;
    VirtualStand stand;
    VirtualBeeper beeper{clock};
};
