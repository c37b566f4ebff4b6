#include "Beeper.h"

#include <windows.h>

namespace {

// The system's Beep: the PC speaker, or the sound card's default sound device on the
// systems that route it there. It blocks for the beep's length itself.
class SystemBeeper final : public Beeper {
public:
    explicit SystemBeeper(Clock& clock) : clock_(clock) {}

    void Beep(unsigned frequencyHz, unsigned durationMs) override
    {
        // Beep refuses pitches outside 37..32767 Hz and fails without a sound device;
        // the wait is kept so the procedure's timing stays the same.
        if (!::Beep(frequencyHz, durationMs))
            clock_.Sleep(durationMs);
    }

private:
    Clock& clock_;
};

}  // namespace

std::unique_ptr<Beeper> MakeStationBeeper(Clock& clock)
{
    return std::make_unique<SystemBeeper>(clock);
}
