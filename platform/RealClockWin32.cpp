/*
 * Serves elapsed time from the performance counter, which QueryCounter gives in ticks and NowNs in
 * nanoseconds, and calendar time from the C library.
 */
#include "Clock.h"

#include <ctime>
#include <windows.h>

bool RealClock::QueryFrequency(std::int64_t& ticksPerSecond)
{
    LARGE_INTEGER frequency{};
    if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
        ticksPerSecond = 0;
        return false;
    }
    ticksPerSecond = frequency.QuadPart;
    return true;
}

std::int64_t RealClock::QueryCounter()
{
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

void RealClock::Sleep(std::uint32_t milliseconds)
{
    if (milliseconds != 0)
        ::Sleep(milliseconds);
}

std::int64_t RealClock::NowNs()
{
    // Whole seconds and the remainder apart: ticks times 10^9 would overflow after a few
    // days of uptime with a 10 MHz counter.
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f{};
        // The fallback of 1 keeps NowNs from dividing by zero.
        return ::QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart : std::int64_t{1};
    }();
    const std::int64_t ticks = QueryCounter();
    // At 10 MHz, 25,000,003 ticks give 2 whole seconds and 5,000,003 left over, hence
    // 2,000,000,000 + 500,000,300 ns. The remainder stays below the frequency, which bounds the
    // second product however long the uptime.
    return ticks / frequency * 1'000'000'000 + ticks % frequency * 1'000'000'000 / frequency;
}

std::int64_t SystemWallClock::NowSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::tm LocalCalendar(std::int64_t secondsSince1970)
{
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    ::localtime_s(&tm, &t);
    return tm;
}
