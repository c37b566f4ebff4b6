#include "NetWire.h"

void NetWire::LinesChanged(bool data, bool clock)
{
    const std::int64_t now = clock_.NowNs();
    // The lines stand as the port left them at power-up; the first write shows them.
    if (!seen_) {
        seen_ = true;
        data_ = data;
        clock_line_ = clock;
        dataChangedNs_ = now;
        return;
    }
    if (data != data_) {
        data_ = data;
        dataChangedNs_ = now;
    }
    if (clock == clock_line_)
        return;
    clock_line_ = clock;
    if (clock)
        Rise(now);
    else
        Fall(now);
}

bool NetWire::ReadReply()
{
    if (!replyBit_)
        return true;
    if (clock_.NowNs() - riseNs_ >= kHalfBitNs)
        return replyBit_->driven ? replyBit_->level : true;
    // The controller is still turning the line round: what the station reads is not the
    // answer, and a station that reads here is out of step with the controller.
    ++frame_.earlyReads;
    ++counters_.earlyReads;
    if (!replyBit_->driven || replyBit_->acknowledge)
        return true;
    return !replyBit_->level;
}

void NetWire::HalfBit(std::int64_t lengthNs)
{
    if (frame_.shortestHalfBitNs == 0 || lengthNs < frame_.shortestHalfBitNs)
        frame_.shortestHalfBitNs = lengthNs;
    if (lengthNs < kHalfBitNs)
        frame_.tooFast = true;
}

void NetWire::Record(bool acknowledged, std::int64_t now)
{
    frame_.acknowledged = acknowledged;
    frame_.endNs = now;
    if (acknowledged) {
        ++counters_.acknowledged;
    } else {
        if (frame_.tooFast)
            ++counters_.tooFast;
        if (frame_.tooSoon)
            ++counters_.tooSoon;
    }
    frames_log_.Add(frame_);
    lastFrame_ = frame_;
}

void NetWire::QuietAfter(std::int64_t endNs, bool taken)
{
    listensFromNs_ = endNs + kPauseNs + (taken ? frames_.BusyAfterNs(frame_.sent) : kRetryPauseNs);
}

void NetWire::Begin(std::int64_t now)
{
    ++counters_.frames;
    frame_ = Frame {};
    frame_.startNs = now;
    // The first bit went onto NetData a half bit before this edge; the quiet time must be
    // over by then.
    frame_.tooSoon = now - kHalfBitNs < listensFromNs_;
    expected_ = 1;
    replyBytes_ = 0;
    byte_ = 0;
    bit_ = 0;
    stage_ = Stage::Sending;
}

void NetWire::Rise(std::int64_t now)
{
    const bool quiet = now - lastEdgeNs_ > kQuietNs;
    if (quiet && stage_ != Stage::Idle && stage_ != Stage::Deaf) {
        ++counters_.abandoned;
        Record(false, lastEdgeNs_);
        QuietAfter(lastEdgeNs_, false);
        stage_ = Stage::Idle;
    }
    if (stage_ == Stage::Deaf && quiet)
        stage_ = Stage::Idle;
    lastEdgeNs_ = now;
    riseNs_ = now;

    switch (stage_) {
    case Stage::Deaf:
        QuietAfter(now, false);
        return;
    case Stage::AckHeld:
        return;
    case Stage::Idle:
        Begin(now);
        HalfBit(now - dataChangedNs_);
        TakeBit(now);
        return;
    case Stage::Sending:
        HalfBit(now - fallNs_);
        HalfBit(now - dataChangedNs_);
        TakeBit(now);
        return;
    case Stage::Replying:
        HalfBit(now - fallNs_);
        PutReplyBit();
        return;
    case Stage::Acknowledging:
        HalfBit(now - fallNs_);
        Acknowledge();
        return;
    }
}

void NetWire::TakeBit(std::int64_t now)
{
    if (data_)
        byte_ = static_cast<std::uint8_t>(byte_ | (1u << (bit_ % 8)));
    if (++bit_ % 8 != 0)
        return;
    frame_.sent.push_back(byte_);
    byte_ = 0;
    if (frame_.sent.size() == 1) {
        const int parameters = frames_.ParametersOf(frame_.sent[0]);
        const std::size_t total = frame_.sent[0] & 0x0F;
        if (parameters < 0 || total < 1 + static_cast<std::size_t>(parameters)) {
            // Nothing that follows can be read right; wait for the pause after the frame.
            ++counters_.refused;
            Record(false, now);
            QuietAfter(now, false);
            stage_ = Stage::Deaf;
            return;
        }
        expected_ = 1 + static_cast<std::size_t>(parameters);
        replyBytes_ = total - expected_;
    }
    if (frame_.sent.size() < expected_)
        return;
    frame_.reply = frames_.Reply(frame_.sent, replyBytes_);
    frame_.reply.resize(replyBytes_, 0xFF);
    bit_ = 0;
    stage_ = replyBytes_ != 0 ? Stage::Replying : Stage::Acknowledging;
}

void NetWire::PutReplyBit()
{
    const std::size_t index = static_cast<std::size_t>(bit_ / 8);
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit_ % 8));
    // A controller that does not answer leaves the line high.
    const bool answers = frames_.Answers();
    if (!answers)
        frame_.reply[index] = static_cast<std::uint8_t>(frame_.reply[index] | mask);
    replyBit_ = ReplyBit {(frame_.reply[index] & mask) != 0, answers, false};
    if (++bit_ == static_cast<int>(8 * replyBytes_))
        stage_ = Stage::Acknowledging;
}

void NetWire::Acknowledge()
{
    const bool answers = frames_.Answers();
    frame_.acknowledged = answers && !frame_.tooFast && !frame_.tooSoon && frames_.Complete(frame_.sent);
    replyBit_ = ReplyBit {!frame_.acknowledged, answers, true};
    stage_ = Stage::AckHeld;
}

void NetWire::Fall(std::int64_t now)
{
    lastEdgeNs_ = now;
    fallNs_ = now;
    replyBit_.reset();
    if (stage_ == Stage::Idle)
        return;
    if (stage_ == Stage::Deaf) {
        QuietAfter(now, false);
        return;
    }
    HalfBit(now - riseNs_);
    if (stage_ == Stage::AckHeld) {
        // The frame ends with its acknowledge pulse; a pulse cut short is recorded with it.
        Record(frame_.acknowledged, now);
        QuietAfter(now, frame_.acknowledged);
        stage_ = Stage::Idle;
    }
}
