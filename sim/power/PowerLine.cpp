/*
 * Decides for each word on the line whether the unit answers and when, and records the outcome.
 * Carry asks Lost only about requests that reach a powered unit, so other words do not advance the
 * loss counters.
 */
#include "PowerLine.h"

namespace {

constexpr std::uint8_t kAttenuation = 0x10;  // data register

// Whether the nth event (from 1) is one of an even share of percent.
bool InShare(int n, int percent)
{
    // With 22 percent, the 5th event steps the quotient from 0 (88 / 100) to 1 (110 / 100) and is
    // the first one chosen; the 10th is next.
    const long long k = n;
    return percent > 0 && k * percent / 100 > (k - 1) * percent / 100;
}

}  // namespace

PowerLine::PowerLine(const VirtualStand& stand, UnitSupply& supply, const NetworkScript& script)
    : stand_(stand), supply_(supply), script_(script)
{
}

bool PowerLine::Lost(bool attenuated)
{
    const int k = ++requests_;
    bool lost = (script_.loseEvery > 0 && k % script_.loseEvery == 0) || InShare(k, script_.loseSharePercent) ||
                (script_.loseAfter > 0 && k > script_.loseAfter);
    if (attenuated && InShare(++attenuatedRequests_, script_.attenuationLossPercent))
        lost = true;
    ++sent_;
    lost_ += lost ? 1 : 0;
    return lost;
}

std::optional<PowerLine::Answer> PowerLine::Carry(std::uint16_t word, std::int64_t sentNs)
{
    const bool attenuated = (stand_.Data() & kAttenuation) != 0;
    std::optional<Answer> answer;
    if (word == kRequest && supply_.Powered() && !Lost(attenuated))
        answer = Answer {script_.answer, sentNs + kAnswerDelayNs};
    words_.Add({word, sentNs, attenuated, answer.has_value()});
    return answer;
}
