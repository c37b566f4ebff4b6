#pragma once
// The mains wiring between the stand's network controller and the unit's power-line
// modem. A word the controller sends reaches the unit when the unit's supply is on; the
// unit answers a request word 0100 with its answer word, which reaches the controller a
// little later, unless the line loses it.
//
// Losses, as the scenario sets them (sim/controller/NetworkScript.h), counted over the
// requests since switch-on, 1 for the first: every Nth request, an even share of them
// (22% loses the requests where the running count of losses k * 22 / 100 steps up), every
// request after the Kth. The stand's attenuation ("Ослабление", data bit 4) weakens the
// signal: while it is in, a further even share of the requests sent through it is lost
// (none by default; a healthy unit copes with the stand's attenuation).
#include "platform/Clock.h"
#include "sim/Recorder.h"
#include "sim/controller/NetworkScript.h"
#include "sim/power/UnitSupply.h"
#include "sim/stand/VirtualStand.h"

#include <cstdint>
#include <optional>
#include <vector>

class PowerLine {
public:
    PowerLine(const VirtualStand& stand, UnitSupply& supply, const NetworkScript& script = {});

    // The unit's answer as it reaches the controller.
    struct Answer {
        std::uint16_t word;
        std::int64_t atNs;
    };
    // A word the controller has finished sending at sentNs; the answer that comes, if any.
    std::optional<Answer> Carry(std::uint16_t word, std::int64_t sentNs);

    bool UnitPowered() const { return supply_.Powered(); }
    // The losses from the next request on; the requests go on being counted from switch-on.
    void SetScript(const NetworkScript& script) { script_ = script; }

    // Requests carried to the unit since switch-on, and of those, the ones whose answer was lost.
    std::uint64_t RequestsSent() const { return sent_; }
    std::uint64_t RequestsLost() const { return lost_; }
    // The same since the controller's last reset: every power-line procedure begins with
    // one, so these are the last test's own figures.
    std::uint64_t RequestsSentSinceReset() const { return sent_ - sentAtReset_; }
    std::uint64_t RequestsLostSinceReset() const { return lost_ - lostAtReset_; }
    void ControllerReset()
    {
        sentAtReset_ = sent_;
        lostAtReset_ = lost_;
    }
    // Back to a line nobody has used (a fresh unit on the stand): nothing sent, nothing lost.
    void ZeroCounts()
    {
        requests_ = attenuatedRequests_ = 0;
        sent_ = lost_ = sentAtReset_ = lostAtReset_ = 0;
    }

    // The words put on the line, for the tests that look at them: off unless switched on.
    struct Carried {
        std::uint16_t word;
        std::int64_t atNs;
        bool attenuated;  // the stand's attenuation was in
        bool answered;
        bool operator==(const Carried&) const = default;
    };
    std::vector<Carried> Words() const { return words_.Entries(); }
    void SetRecording(bool on) { words_.SetOn(on); }

    static constexpr std::uint16_t kRequest = 0x0100;
    // From the end of a request to its answer in the controller: the unit's turnaround
    // and the answer's own time on the line.
    static constexpr std::int64_t kAnswerDelayNs = 20'000'000;

private:
    bool Lost(bool attenuated);

    const VirtualStand& stand_;
    UnitSupply& supply_;
    NetworkScript script_;
    int requests_ = 0;
    int attenuatedRequests_ = 0;
    std::uint64_t sent_ = 0;
    std::uint64_t lost_ = 0;
    std::uint64_t sentAtReset_ = 0;
    std::uint64_t lostAtReset_ = 0;
    Recorder<Carried> words_ {false};
};
