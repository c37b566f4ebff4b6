#include "UnitOperations.h"

#include "sim/unit/UnitMeasurements.h"
#include "sim/unit/UnitVocabulary.h"

#include <utility>

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// Longer than any station run; keeps the end time of a script made in code from overflowing.
constexpr std::int64_t kLongestMs = 1'000'000'000'000;

std::uint16_t Code(std::uint16_t word)
{
    return static_cast<std::uint16_t>(word >> 8);
}

}  // namespace

UnitOperations::UnitOperations(Clock& clock, std::vector<UnitCommandRule> rules)
    : clock_(clock), rules_(std::move(rules))
{
}

UnitOperations::Behaviour UnitOperations::BehaviourOf(std::uint16_t word, int arrival) const
{
    Behaviour b;
    b.durationMs = UnitDefaultDurationMs(word);
    auto apply = [&b](const UnitCommandRule& rule) {
        // A rule that sets anything but a reply wants the command run, whatever the rule
        // for every arrival said.
        if (rule.reply)
            b.reply = rule.reply;
        else
            b.reply.reset();
        if (rule.result)
            b.result = *rule.result;
        if (rule.durationMs)
            b.durationMs = *rule.durationMs;
        b.keepPowerFlag = b.keepPowerFlag || rule.keepPowerFlag;
    };
    // The rule for every arrival first, so that a rule for this arrival overrides it.
    for (const UnitCommandRule& rule : rules_)
        if (rule.word == word && rule.occurrence == 0)
            apply(rule);
    for (const UnitCommandRule& rule : rules_)
        if (rule.word == word && rule.occurrence == arrival)
            apply(rule);
    return b;
}

bool UnitOperations::Due() const
{
    std::int64_t endNs = running_->endNs;
    if (surroundings_)
        if (const auto at = surroundings_->EndsAt(running_->word); at && (endNs == kUnitNeverEnds || *at < endNs))
            endNs = *at;
    return endNs != kUnitNeverEnds && clock_.NowNs() >= endNs;
}

void UnitOperations::EndIfDue()
{
    if (!running_ || !Due())
        return;
    // The result is the one the rules give as the operation ends, so a result changed
    // while it runs (the training stand's switch) is the one the next status shows. The
    // unit measures what its pins show as its operation ends; its supply and load may
    // change the result too.
    const Behaviour b = BehaviourOf(running_->word, running_->arrival);
    std::uint8_t result = pins_ ? MeasuredResult(running_->word, b.result, *pins_) : b.result;
    if (surroundings_)
        result = surroundings_->Result(running_->word, result);
    lastStatus_ = static_cast<std::uint16_t>(kUnitDone | result | (b.keepPowerFlag ? kUnitPowerFlag : 0));
    lastResult_ = result;
    running_.reset();
}

std::uint16_t UnitOperations::Execute(std::uint16_t word)
{
    const int arrival = ++arrivals_[word];
    const Behaviour b = BehaviourOf(word, arrival);
    EndIfDue();
    if (surroundings_ && word != kUnitPoll && (b.reply || !IsUnitStartCommand(word)))
        surroundings_->Arrived(word, clock_.NowNs(), clock_.NowNs());
    if (b.reply)
        return *b.reply;
    if (word == kUnitPoll)
        return Status();
    if (word == kUnitAbort) {
        running_.reset();
        lastStatus_ = kUnitDone | kUnitResultStopped;
        lastResult_ = kUnitResultStopped;
        return lastStatus_;
    }
    // An unknown word leaves whatever runs alone; only this answer tells of it.
    if (!IsUnitStartCommand(word))
        return kUnitDone | kUnitResultBadCommand;
    // A new start replaces an operation still running, as the firmware's main loop does.
    const std::int64_t ms = b.durationMs < 0 ? 0 : b.durationMs > kLongestMs ? kLongestMs : b.durationMs;
    const std::int64_t endNs = b.durationMs == kUnitNeverEnds ? kUnitNeverEnds : clock_.NowNs() + ms * kNsPerMs;
    running_ = Operation {word, arrival, endNs, clock_.NowNs()};
    if (surroundings_)
        surroundings_->Arrived(word, clock_.NowNs(), endNs);
    // The start is answered as running even when its time is 0: the end shows at the next poll.
    return static_cast<std::uint16_t>(kUnitRunning | Code(word) | (word == kUnitPowerTest ? kUnitPowerFlag : 0));
}

std::uint16_t UnitOperations::Status()
{
    EndIfDue();
    if (!running_)
        return lastStatus_;
    return static_cast<std::uint16_t>(kUnitRunning | Code(running_->word) |
                                      (running_->word == kUnitPowerTest ? kUnitPowerFlag : 0));
}

std::uint16_t UnitOperations::RunningCommand()
{
    EndIfDue();
    return running_ ? running_->word : 0;
}

std::uint16_t UnitOperations::RunningCommandSeen() const
{
    return running_ && !Due() ? running_->word : 0;
}

int UnitOperations::Arrivals(std::uint16_t word) const
{
    const auto it = arrivals_.find(word);
    return it == arrivals_.end() ? 0 : it->second;
}
