#pragma once
// What a simulated device saw, in order, for the tests that look at it. A station left
// running polls its devices for hours, so the record is kept only while switched on (the
// virtual station switches its devices' records off) and never grows past its limit:
// once full, each new entry pushes out the oldest.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

template <typename Entry>
class Recorder {
public:
    // Far more than any one test looks at: a whole firmware load of the ATmega16 is
    // about 40 000 programmer commands.
    static constexpr std::size_t kDefaultLimit = std::size_t {1} << 18;

    explicit Recorder(bool on, std::size_t limit = kDefaultLimit) : on_(on), limit_(limit) {}

    void Add(const Entry& entry)
    {
        if (!on_ || limit_ == 0)
            return;
        if (entries_.size() >= limit_) {
            entries_.pop_front();
            ++dropped_;
        }
        entries_.push_back(entry);
    }

    // The entries kept, oldest first.
    std::vector<Entry> Entries() const { return {entries_.begin(), entries_.end()}; }
    std::size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

    void SetOn(bool on) { on_ = on; }
    bool On() const { return on_; }
    void SetLimit(std::size_t limit)
    {
        limit_ = limit;
        while (entries_.size() > limit_) {
            entries_.pop_front();
            ++dropped_;
        }
    }
    std::size_t Limit() const { return limit_; }
    // Entries pushed out by the limit since the start.
    std::uint64_t Dropped() const { return dropped_; }

private:
    bool on_;
    std::size_t limit_;
    std::deque<Entry> entries_;
    std::uint64_t dropped_ = 0;
};
