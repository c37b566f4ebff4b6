#pragma once
// The controller's end of the clocked link: it turns the changes of NetClock and NetData
// into the bytes of a frame and drives NetReply with the reply bits and the acknowledge.
//
// The controller samples NetData on each rising edge of NetClock while the station sends,
// least significant bit first. The command byte says how many bytes follow (its high
// nibble, the operation) and how long the whole exchange is (its low nibble). Once the
// last byte is in, each further rising edge asks for the next reply bit, and the one
// after them for the acknowledge: NetReply low for a frame taken, high for one refused.
//
// The controller needs each half bit to last 100 us: NetClock high for 100 us, low for
// 100 us between two pulses, and NetData steady for 100 us before the edge that samples
// it. A frame with a shorter half bit is refused (no acknowledge, nothing done), as is a
// command it does not know or a length that does not fit the command; after such a
// command byte it waits for the line to fall quiet before it takes a new frame. More than
// 5 ms without an edge also ends a frame the station has left half done.
//
// NetReply holds a reply bit or the acknowledge from a half bit after the rising edge
// that asked for it until NetClock falls; between the pulses the line is released (high).
// A station that reads it sooner reads a wrong level: the opposite of the reply bit, and
// for the acknowledge always high (refused). Such a read is the station's fault and is
// counted, so a test can show that none happened.
//
// After every frame the controller wants the line quiet for 20 ms, 120 ms after a frame
// it refused (the station sleeps 100 ms before its second attempt), and longer after a
// frame that keeps it busy (a reset). The time counts from the frame's last falling edge
// to the half bit before the next frame's first rising edge, where its first bit goes on
// NetData. A frame that begins sooner is refused.
#include "platform/Clock.h"
#include "sim/Recorder.h"

#include <cstdint>
#include <limits>
#include <optional>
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
    // How long the controller stays deaf after carrying out this frame, beyond the
    // pause that follows every frame.
    virtual std::int64_t BusyAfterNs(const std::vector<std::uint8_t>& /*sent*/) { return 0; }
};

class NetWire {
public:
    NetWire(Clock& clock, NetFrames& frames) : clock_(clock), frames_(frames) {}

    void LinesChanged(bool data, bool clock);
    // The station reads NetReply now (every reading of the status register).
    bool ReadReply();

    // Every frame that reached its acknowledge or was given up, for the tests.
    struct Frame {
        std::vector<std::uint8_t> sent;
        std::vector<std::uint8_t> reply;  // the bits put on NetReply, as bytes
        bool acknowledged = false;
        bool tooFast = false;             // a half bit was shorter than 100 us
        bool tooSoon = false;             // began while the controller still wanted quiet
        int earlyReads = 0;               // NetReply read sooner than a half bit after its edge
        std::int64_t shortestHalfBitNs = 0;
        std::int64_t startNs = 0;         // the first rising edge
        std::int64_t endNs = 0;           // the last falling edge, or where it was given up
        bool operator==(const Frame&) const = default;
    };
    std::vector<Frame> Frames() const { return frames_log_.Entries(); }
    void ClearFrames() { frames_log_.Clear(); }
    void SetRecording(bool on) { frames_log_.SetOn(on); }
    // The latest of those frames, recorded or not; its `sent` is empty before the first.
    const Frame& LastFrame() const { return lastFrame_; }

    struct Counters {
        std::uint64_t frames = 0;        // frames begun
        std::uint64_t acknowledged = 0;
        std::uint64_t tooFast = 0;       // refused for a short half bit
        std::uint64_t tooSoon = 0;       // refused for coming before the quiet time was over
        std::uint64_t refused = 0;       // refused for their command or length
        std::uint64_t abandoned = 0;     // left half done by the station
        std::uint64_t earlyReads = 0;    // the station's reads of NetReply before it held
    };
    const Counters& Count() const { return counters_; }

    static constexpr std::int64_t kHalfBitNs = 100'000;
    static constexpr std::int64_t kQuietNs = 5'000'000;
    static constexpr std::int64_t kPauseNs = 20'000'000;
    static constexpr std::int64_t kRetryPauseNs = 100'000'000;

private:
    enum class Stage : std::uint8_t { Idle, Sending, Replying, Acknowledging, AckHeld, Deaf };

    // What the controller puts on NetReply during the present clock pulse.
    struct ReplyBit {
        bool level;
        bool driven;       // false: the controller leaves the line alone (high)
        bool acknowledge;  // the pulse after the reply bits
    };

    void Rise(std::int64_t now);
    void Fall(std::int64_t now);
    void Begin(std::int64_t now);
    void TakeBit(std::int64_t now);
    void PutReplyBit();
    void Acknowledge();
    void HalfBit(std::int64_t lengthNs);
    void Record(bool acknowledged, std::int64_t now);
    void QuietAfter(std::int64_t endNs, bool taken);

    Clock& clock_;
    NetFrames& frames_;
    bool seen_ = false;
    bool data_ = true;
    bool clock_line_ = false;
    std::optional<ReplyBit> replyBit_;
    Stage stage_ = Stage::Idle;
    std::int64_t dataChangedNs_ = 0;
    std::int64_t riseNs_ = 0;
    std::int64_t fallNs_ = 0;
    std::int64_t lastEdgeNs_ = 0;
    std::int64_t listensFromNs_ = std::numeric_limits<std::int64_t>::min();
    Frame frame_;
    std::size_t expected_ = 1;      // bytes the station sends
    std::size_t replyBytes_ = 0;
    std::uint8_t byte_ = 0;
    int bit_ = 0;
    Recorder<Frame> frames_log_ {true, 4096};
    Frame lastFrame_;
    Counters counters_;
};
