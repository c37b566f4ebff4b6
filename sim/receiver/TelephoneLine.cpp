/*
 * Plays the unit's message series to the attached receiver without a timer of its own. UnitCommand
 * starts a series and notes its start; each Advance compares the clock with that start and hands
 * over whatever has come due, several messages at once after a long pause. End closes the series
 * and may leave the receiver busy.
 */
#include "TelephoneLine.h"

#include "core/Cp1251.h"
#include "sim/receiver/VirtualReceiver.h"

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::uint16_t kRunning = 0x4000;

// Gives an end time as VirtualReceiver::StateByte reads it: negative for good, 0 for not at all.
// 15 ms from now is nowNs + 15'000'000.
std::int64_t EndAfter(std::int64_t nowNs, std::int64_t ms)
{
    if (ms == kReceiverForever)
        return -1;
    return ms == 0 ? 0 : nowNs + ms * kNsPerMs;
}

}  // namespace

void TelephoneLine::UnitCommand(std::uint16_t word, std::uint16_t status)
{
    // Messages still due from the series before must go out before the counters below are reset.
    Advance();
    // The status must have the running bit and repeat the high byte of the command: 0x4031 starts
    // a series, 0x0031 does not.
    if (word != kUnitSeriesCommand || (status & kRunning) == 0 || (status & 0xFF) != (kUnitSeriesCommand >> 8))
        return;
    if (active_)
        End();
    active_ = true;
    ++series_;
    startNs_ = clock_.NowNs();
    delivered_ = 0;
    unanswered_ = false;
    unacknowledged_ = false;
    eventsGiven_.assign(script_.events.size(), false);
    if (receiver_ && script_.lineHeldMs != 0)
        receiver_->HoldLineUntil(EndAfter(startNs_, script_.lineHeldMs));
}

void TelephoneLine::Attach(VirtualReceiver* receiver)
{
    // Drops a series under way without End, so no busy time follows it.
    receiver_ = receiver;
    active_ = false;
    series_ = 0;
}

void TelephoneLine::Advance()
{
    if (!active_ || !receiver_)
        return;
    const std::int64_t now = clock_.NowNs();
    // The script may have changed during the series (the training stand's switches).
    eventsGiven_.resize(script_.events.size(), false);
    for (std::size_t i = 0; i < script_.events.size(); ++i) {
        const ReceiverScript::Event& e = script_.events[i];
        if (!eventsGiven_[i] && (e.series == 0 || e.series == series_) && startNs_ + e.afterMs * kNsPerMs <= now) {
            eventsGiven_[i] = true;
            receiver_->Report(e.code);
        }
    }
    while (delivered_ < script_.messages) {
        // Counted from the start of the series, so late calls of Advance do not shift the times.
        // With a first message at 5000 ms and a spacing of 2000 ms, the third (delivered_ is 2) is
        // due at 9000 ms.
        const std::int64_t dueNs = startNs_ + (script_.firstMessageMs + delivered_ * script_.messageSpacingMs) * kNsPerMs;
        if (now < dueNs) {
            // The unit is calling: the receiver is busy on the line until the message is in.
            if (now >= dueNs - script_.callMs * kNsPerMs && script_.lineHeldMs == 0)
                receiver_->HoldLineUntil(dueNs);
            break;
        }
        // Counted before the checks below, so a message nobody took is not tried again.
        const int number = ++delivered_;
        // A receiver that was not told to receive does not take the call.
        if (!receiver_->Receiving()) {
            unanswered_ = true;
            continue;
        }
        if (Attenuated() && script_.attenuatedLost) {
            unacknowledged_ = true;
            continue;
        }
        std::uint8_t status = Attenuated() ? script_.attenuatedStatus.value_or(0) : 0;
        for (const ReceiverScript::FaultyMessage& f : script_.faultyMessages)
            if ((f.message == 0 || f.message == number) && (f.series == 0 || f.series == series_))
                status = f.status;
        receiver_->Receive(status, Utf8ToCp1251("PN410R: тестовое сообщение " + std::to_string(number)));
    }
    // Asked after the deliveries, so messages due by now still arrive; later ones are dropped with
    // the series.
    if (seriesRunning_ && !seriesRunning_())
        End();
}

void TelephoneLine::End()
{
    active_ = false;
    if (receiver_ && script_.busyAfterSeriesMs != 0)
        receiver_->BusyUntil(EndAfter(clock_.NowNs(), script_.busyAfterSeriesMs));
}
