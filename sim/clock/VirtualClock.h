#pragma once
// Virtual time for the simulated station and the tests. Nothing sleeps: Sleep moves
// time forward at once, and every reading of the counter costs one tick, the way a
// real reading costs a little time, so busy-waits on the counter end deterministically.
#include "platform/Clock.h"

#include <cstdint>
#include <functional>

class VirtualClock final : public Clock {
public:
    // 3 579 545 Hz is the classic PC timer chip rate: a tick of 279 ns.
    static constexpr std::int64_t kDefaultFrequency = 3'579'545;
    static constexpr std::int64_t kMaxFrequency = 4'000'000'000;

    explicit VirtualClock(std::int64_t ticksPerSecond = kDefaultFrequency);

    bool QueryFrequency(std::int64_t& ticksPerSecond) override;
    std::int64_t QueryCounter() override;
    void Sleep(std::uint32_t milliseconds) override;
    std::int64_t NowNs() override { return Now(); }
    // The same, for those who only look (a reading of the time changes nothing here).
    std::int64_t Now() const;

    // For people watching the virtual station: Sleep also waits as long in real time,
    // so dialogs stay up as long as on the real station. Wire time stays virtual.
    // `whileWaiting`, when given, is called at least every kPacingSliceMs of such a wait
    // (the program lets its windows redraw and take clicks there), and the virtual time
    // moves with the real one slice by slice, so whoever looks in meanwhile sees it move.
    void SetRealTimePacing(bool paced, std::function<void()> whileWaiting = {})
    {
        paced_ = paced;
        whileWaiting_ = std::move(whileWaiting);
    }
    static constexpr std::uint32_t kPacingSliceMs = 50;
    bool Paced() const { return paced_; }
    bool LetsOthersWorkWhileWaiting() const { return static_cast<bool>(whileWaiting_); }

    // A machine without a high-resolution counter.
    void SetCounterAvailable(bool available) { available_ = available; }
    void AdvanceNs(std::int64_t ns);
    std::int64_t Ticks() const { return ticks_; }
    std::int64_t Frequency() const { return frequency_; }
    std::uint64_t CounterReads() const { return counterReads_; }

private:
    std::int64_t frequency_;
    std::int64_t ticks_ = 0;
    std::int64_t remainderNs_ = 0;  // part of a tick carried by AdvanceNs
    std::uint64_t counterReads_ = 0;
    bool available_ = true;
    bool paced_ = false;
    std::function<void()> whileWaiting_;
};

// The virtual station's calendar: a start time (by default the real time when the
// station was built) moved on by the virtual clock.
class VirtualWallClock final : public WallClock {
public:
    explicit VirtualWallClock(Clock& clock);
    std::int64_t NowSeconds() override;
    // Makes the calendar read `seconds` now.
    void Set(std::int64_t seconds);

private:
    Clock& clock_;
    std::int64_t startSeconds_;
    std::int64_t startNs_;
};
