#include "VirtualClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

VirtualClock::VirtualClock(std::int64_t ticksPerSecond)
    : frequency_(ticksPerSecond < 1 ? 1 : ticksPerSecond > kMaxFrequency ? kMaxFrequency : ticksPerSecond)
{
}

bool VirtualClock::QueryFrequency(std::int64_t& ticksPerSecond)
{
    ticksPerSecond = available_ ? frequency_ : 0;
    return available_;
}

std::int64_t VirtualClock::QueryCounter()
{
    ++counterReads_;
    return ticks_++;
}

void VirtualClock::Sleep(std::uint32_t milliseconds)
{
    if (!paced_ || !whileWaiting_) {
        if (paced_ && milliseconds != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        AdvanceNs(static_cast<std::int64_t>(milliseconds) * 1'000'000);
        return;
    }
    // Slice by slice against the real clock, so time spent in the callback counts as
    // waited and a long wait ends when it would have ended anyway.
    using Steady = std::chrono::steady_clock;
    const Steady::time_point start = Steady::now();
    std::uint32_t done = 0;
    while (done < milliseconds) {
        const std::uint32_t slice = std::min(kPacingSliceMs, milliseconds - done);
        const Steady::time_point sliceEnd = start + std::chrono::milliseconds(done + slice);
        if (const Steady::time_point now = Steady::now(); now < sliceEnd)
            std::this_thread::sleep_until(sliceEnd);
        AdvanceNs(static_cast<std::int64_t>(slice) * 1'000'000);
        done += slice;
        whileWaiting_();
    }
}

void VirtualClock::AdvanceNs(std::int64_t ns)
{
    if (ns <= 0)
        return;
    // ticks = ns * f / 1e9, keeping the remainder so that many small steps add up exactly.
    // Whole seconds and the rest are scaled apart so nothing overflows for f up to 4 GHz.
    constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    ticks_ += ns / kNsPerSecond * frequency_;
    const std::int64_t scaled = ns % kNsPerSecond * frequency_ + remainderNs_;
    ticks_ += scaled / kNsPerSecond;
    remainderNs_ = scaled % kNsPerSecond;
}

std::int64_t VirtualClock::Now() const
{
    constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    return ticks_ / frequency_ * kNsPerSecond + ticks_ % frequency_ * kNsPerSecond / frequency_;
}

VirtualWallClock::VirtualWallClock(Clock& clock)
    : clock_(clock), startSeconds_(SystemWallClock().NowSeconds()), startNs_(clock.NowNs())
{
}

std::int64_t VirtualWallClock::NowSeconds()
{
    return startSeconds_ + (clock_.NowNs() - startNs_) / 1'000'000'000;
}

void VirtualWallClock::Set(std::int64_t seconds)
{
    startSeconds_ = seconds;
    startNs_ = clock_.NowNs();
}
