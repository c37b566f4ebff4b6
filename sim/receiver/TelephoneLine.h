#pragma once
// The stand's telephone line between the unit and the receiver. Command 3110 makes the
// unit call the receiver and send its message series; the line hands the receiver that
// the station opened last each message when its time comes, with the scenario's faults
// and the attenuation switch applied. The series ends when the unit stops running it.
// The line lives on the station's clock and moves on whenever the receiver is used.
#include "platform/Clock.h"
#include "sim/receiver/ReceiverScript.h"

#include <cstdint>
#include <functional>
#include <vector>

class VirtualReceiver;

inline constexpr std::uint16_t kUnitSeriesCommand = 0x3110;

class TelephoneLine {
public:
    TelephoneLine(Clock& clock, const ReceiverScript& script) : clock_(clock), script_(script) {}

    // Tells whether the unit still runs its series.
    void ConnectUnit(std::function<bool()> seriesRunning) { seriesRunning_ = std::move(seriesRunning); }
    // The unit ran a command word and answered it with the status.
    void UnitCommand(std::uint16_t word, std::uint16_t status);
    // The receiver on the line now; its series are counted from here.
    void Attach(VirtualReceiver* receiver);
    // Delivers what is due by now.
    void Advance();

    int Series() const { return series_; }
    const VirtualReceiver* Attached() const { return receiver_; }
    // Whether the attenuation switch is on for the series under way.
    bool Attenuated() const { return series_ >= 2; }
    // Whether a message of the series under way came while the receiver was not receiving
    // (no start of reception, or a stop since): nobody took the unit's call.
    bool CallUnanswered() const { return unanswered_; }
    // Whether a message of the series under way was lost to the attenuation: the receiver
    // took the call and never heard the message, so it never acknowledged it.
    bool MessageUnacknowledged() const { return unacknowledged_; }

private:
    void End();

    Clock& clock_;
    const ReceiverScript& script_;
    std::function<bool()> seriesRunning_;
    VirtualReceiver* receiver_ = nullptr;
    bool active_ = false;
    int series_ = 0;  // since the receiver was attached
    std::int64_t startNs_ = 0;
    int delivered_ = 0;
    bool unanswered_ = false;
    bool unacknowledged_ = false;
    std::vector<bool> eventsGiven_;
};
