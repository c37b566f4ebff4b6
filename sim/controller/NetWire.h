#pragma once
// The controller's end of the clocked link: it turns the changes of NetClock and NetData
// into the bytes of a frame and drives NetReply with the reply bits and the acknowledge.
//
// The controller samples NetData on each rising edge of NetClock while the station sends,
// least significant bit first. The command byte says how many bytes follow (its high
// nibble, the operation) and how long the whole exchange is (its low nibble). Once the
// last byte is in, each further rising edge puts the next reply bit on NetReply, and the
// one after them the acknowledge: NetReply low for a frame taken, high for one refused.
// The line is released (high) when that clock pulse ends.
//
// The controller needs each half bit to last 100 us: NetClock high for 100 us, low for
// 100 us between two pulses, and NetData steady for 100 us before the edge that samples
// it. A frame with a shorter half bit is refused (no acknowledge, nothing done), as is a
// command it does not know or a length that does not fit the command; after such a
// command byte it waits for the line to fall quiet before it takes a new frame. More than
// 5 ms without an edge also ends a frame the station has left half done.
#include "platform/Clock.h"
#include "sim/Recorder.h"

#include <cstdint>
#include <vector>

// What the controller does with a frame; the wire asks it.
class NetFrames {
public:
    virtual ~NetFrames() = default;
    // How many parameter bytes follow this command byte; -1 refuses the frame.
    virtual int ParametersOf(std::uint8_t command) = 0;
    // The reply bytes to the bytes sent, `count` of them.
    virtual std::vector<std::uint8_t> Reply(const std::vector<std::uint8_t>& sent, std::size_t count) = 0;
    // A frame came in whole and in time: carry it out; false refuses it.
    virtual bool Complete(const std::vector<std::uint8_t>& sent) = 0;
    // Whether the controller drives NetReply at all (it is on and not silent).
    virtual bool Answers() = 0;
};

class NetWire {
public:
    NetWire(Clock& clock, NetFrames& frames) : clock_(clock), frames_(frames) {}

    void LinesChanged(bool data, bool clock);
    bool ReplyLevel() const { return reply_; }

    // Every frame that reached its acknowledge or was given up, for the tests.
    struct Frame {
        std::vector<std::uint8_t> sent;
        std::vector<std::uint8_t> reply;  // the bits put on NetReply, as bytes
        bool acknowledged = false;
        bool tooFast = false;             // a half bit was shorter than 100 us
        std::int64_t shortestHalfBitNs = 0;
        std::int64_t startNs = 0;
        std::int64_t endNs = 0;
        bool operator==(const Frame&) const = default;
    };
    std::vector<Frame> Frames() const { return frames_log_.Entries(); }
    void ClearFrames() { frames_log_.Clear(); }
    void SetRecording(bool on) { frames_log_.SetOn(on); }

    struct Counters {
        std::uint64_t frames = 0;        // frames begun
        std::uint64_t acknowledged = 0;
        std::uint64_t tooFast = 0;       // refused for a short half bit
        std::uint64_t refused = 0;       // refused for their command or length
        std::uint64_t abandoned = 0;     // left half done by the station
    };
    const Counters& Count() const { return counters_; }

    static constexpr std::int64_t kHalfBitNs = 100'000;
    static constexpr std::int64_t kQuietNs = 5'000'000;

private:
    enum class Stage : std::uint8_t { Idle, Sending, Replying, Acknowledging, AckHeld, Deaf };

    void Rise(std::int64_t now);
    void Fall(std::int64_t now);
    void Begin(std::int64_t now);
    void TakeBit(std::int64_t now);
    void HalfBit(std::int64_t lengthNs);
    void Record(bool acknowledged, std::int64_t now);

    Clock& clock_;
    NetFrames& frames_;
    bool seen_ = false;
    bool data_ = true;
    bool clock_line_ = false;
    bool reply_ = true;
    Stage stage_ = Stage::Idle;
    std::int64_t dataChangedNs_ = 0;
    std::int64_t riseNs_ = 0;
    std::int64_t fallNs_ = 0;
    std::int64_t lastEdgeNs_ = 0;
    Frame frame_;
    std::size_t expected_ = 1;      // bytes the station sends
    std::size_t replyBytes_ = 0;
    std::uint8_t byte_ = 0;
    int bit_ = 0;
    Recorder<Frame> frames_log_ {true, 4096};
    Counters counters_;
};
