#include "Clock.h"

#include <chrono>
#include <thread>
#include <time.h>

bool RealClock::QueryFrequency(std::int64_t& ticksPerSecond)
{
    // The counter is CLOCK_MONOTONIC in nanoseconds; a system whose monotonic clock
    // has no resolution to offer has no counter for us.
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0) {
        ticksPerSecond = 0;
        return false;
    }
    ticksPerSecond = 1'000'000'000;
    return true;
}

std::int64_t RealClock::QueryCounter()
{
    return NowNs();
}

void RealClock::Sleep(std::uint32_t milliseconds)
{
    if (milliseconds != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int64_t RealClock::NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SystemWallClock::NowSeconds()
{
    return static_cast<std::int64_t>(::time(nullptr));
}

std::tm LocalCalendar(std::int64_t secondsSince1970)
{
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}
