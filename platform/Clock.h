#pragma once
// Every wait and every reading of the high-resolution counter goes through a Clock,
// so the station's logic runs on real time or on virtual time alike.
#include <cstdint>
#include <ctime>

class Clock {
public:
    virtual ~Clock() = default;

    // Ticks per second of the high-resolution counter; false when the system has none.
    virtual bool QueryFrequency(std::int64_t& ticksPerSecond) = 0;
    // Current value of the high-resolution counter, in ticks.
    virtual std::int64_t QueryCounter() = 0;
    // Blocks the caller for the given time (0 returns at once).
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // Monotonic time in nanoseconds, for timeouts of device backends.
    virtual std::int64_t NowNs() = 0;
};

// The operating system's monotonic clock; Sleep really sleeps.
class RealClock final : public Clock {
public:
    bool QueryFrequency(std::int64_t& ticksPerSecond) override;
    std::int64_t QueryCounter() override;
    void Sleep(std::uint32_t milliseconds) override;
    std::int64_t NowNs() override;
};

// Calendar time for the records the station keeps (the day's log, the verdict journal):
// seconds since 1970-01-01 UTC. Apart from Clock, whose counter has no calendar.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual std::int64_t NowSeconds() = 0;
};

// The system's calendar time.
class SystemWallClock final : public WallClock {
public:
    std::int64_t NowSeconds() override;
};

// The local calendar date and time (the system's time zone) of a calendar time.
std::tm LocalCalendar(std::int64_t secondsSince1970);
