/*
 * Switches a console tone on, sleeps through the clock and switches the tone off, so a beep takes
 * its full length even where the console cannot be opened.
 */
#include "Beeper.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

class ConsoleBeeper final : public Beeper {
public:
    explicit ConsoleBeeper(Clock& clock) : clock_(clock) {}

    void Beep(unsigned frequencyHz, unsigned durationMs) override
    {
        const int fd = ::open("/dev/console", O_WRONLY | O_CLOEXEC | O_NOCTTY);
        // KIOCSOUND takes the divisor of the PC timer's 1 193 180 Hz clock.
        const bool sounding = fd >= 0 && frequencyHz > 0 && ::ioctl(fd, KIOCSOUND, 1193180 / frequencyHz) == 0;
        clock_.Sleep(durationMs);
        // KIOCSOUND returns at once and leaves the tone running, so a divisor of 0 has to end it.
        if (sounding)
            ::ioctl(fd, KIOCSOUND, 0);
        if (fd >= 0)
            ::close(fd);
    }

private:
    Clock& clock_;
};

}  // namespace

std::unique_ptr<Beeper> MakeConsoleBeeper(Clock& clock)
{
    return std::make_unique<ConsoleBeeper>(clock);
}

std::unique_ptr<Beeper> MakeStationBeeper(Clock& clock)
{
    return MakeConsoleBeeper(clock);
}
