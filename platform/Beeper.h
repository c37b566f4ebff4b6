#pragma once
// A blocking beep of a given pitch and length. Where the machine has no speaker the
// station cannot reach, the beep is silent but still takes its time, so the program's
// timing is the same everywhere.
#include "platform/Clock.h"

#include <memory>

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void Beep(unsigned frequencyHz, unsigned durationMs) = 0;
};

// The station's speaker on this system: the PC speaker through the Linux console
// (needs access to /dev/console), the system's Beep on Windows.
std::unique_ptr<Beeper> MakeStationBeeper(Clock& clock);

// The PC speaker through the Linux console (needs access to /dev/console), else silent.
std::unique_ptr<Beeper> MakeConsoleBeeper(Clock& clock);
