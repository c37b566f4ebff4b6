/*
 * Works out an output's level from the elapsed time alone, keeping no state between calls, so
 * readings may come at any moment and in any order.
 */
#include "StandSignals.h"

#include <algorithm>

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

}  // namespace

bool StandSignalLevel(const StandSignalScript& signal, std::int64_t sinceStartNs)
{
    if (signal.stuck)
        return *signal.stuck;
    const std::int64_t t = std::max<std::int64_t>(sinceStartNs, 0);
    // At least 1 ms each, so the division below never meets a zero period.
    const std::int64_t high = std::max<std::int64_t>(signal.highMs, 1) * kNsPerMs;
    const std::int64_t low = std::max<std::int64_t>(signal.lowMs, 1) * kNsPerMs;
    const std::int64_t cycles = t / (high + low);
    const std::int64_t within = t % (high + low);

    // Each whole cycle holds one fall and one rise; the cycle under way may hold its first edge.
    bool level = false;
    // With 500 ms levels starting high, 1700 ms is one cycle plus 700 ms: low, two falls.
    std::int64_t falls = cycles;
    std::int64_t rises = cycles;
    if (signal.startHigh) {
        level = within < high;
        falls += level ? 0 : 1;
    } else {
        level = within >= low;
        rises += level ? 1 : 0;
    }
    if (signal.stopAfterFalls > 0 && falls >= signal.stopAfterFalls)
        return false;
    if (signal.stopAfterRises > 0 && rises >= signal.stopAfterRises)
        return true;
    return level;
}
