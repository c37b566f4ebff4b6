/*
 * Answers the station's request packets from a small state: registers, messages, events and two
 * end times. Take counts a request and applies the scenario's unsent, silent and late rules,
 * Answer carries the request out and builds the reply, and Give hands out queued replies in order
 * once their time has come. The telephone line feeds messages and events in from the other side.
 */
#include "VirtualReceiver.h"

#include "core/Cp1251.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kErrorUnknownCommand = 1;
constexpr std::uint8_t kErrorBufferEmpty = 4;
constexpr std::int64_t kNsPerMs = 1'000'000;

UpoPacket Packet(std::uint8_t code, std::uint8_t byte2 = 0)
{
    UpoPacket p{};
    p[0] = code;
    p[2] = byte2;
    return p;
}

}  // namespace

// The packets are ready at once and join the end of the queue, behind replies still unread.
void VirtualReceiver::Opened()
{
    // Replies the station never read the last time: old state reports.
    for (int i = 0; i < script_.stalePackets; ++i)
        Reply(Packet(upo::kState, StateByte()));
}

bool VirtualReceiver::Give(UpoPacket& packet)
{
    // Only the front is looked at, so a late reply holds back those behind it. If the first is due
    // in 300 ms, a second one that is ready now waits as well.
    if (out_.empty() || clock_.NowNs() < out_.front().readyNs)
        return false;
    packet = out_.front().packet;
    out_.pop_front();
    return true;
}

void VirtualReceiver::Receive(std::uint8_t status, const std::string& text)
{
    // A message beyond 255 is not stored for the station, but still shows among the recent texts.
    if (messages_.size() < 255)
        messages_.push_back({status, text});
    if (recent_.size() == kRecentMessages)
        recent_.pop_front();
    recent_.push_back(Cp1251ToUtf8({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

std::uint8_t VirtualReceiver::StateByte() const
{
    const std::int64_t now = clock_.NowNs();
    std::uint8_t state = 0;
    // An end of 0 means never set, and is tested first. Nothing has to clear the bit: it goes out
    // when the clock passes the end.
    if (lineUntilNs_ != 0 && Until(lineUntilNs_, now))
        state |= 0x01;
    if (!events_.empty())
        state |= upo::kEventWaiting;
    if (busyUntilNs_ != 0 && Until(busyUntilNs_, now))
        state |= upo::kOperationRuns;
    return state;
}

int VirtualReceiver::Requests(std::uint8_t code) const
{
    const auto it = requests_.find(code);
    return it == requests_.end() ? 0 : it->second;
}

bool VirtualReceiver::Take(const UpoPacket& request)
{
    const std::uint8_t code = request[0];
    // Counted before any rule, so unsent and unanswered requests use up a number too. If "start/1"
    // is unsent, the next start is arrival 2.
    const int arrival = ++requests_[code];
    for (const ReceiverScript::UnsentRequest& u : script_.unsentRequests)
        if (Picks(u.request, u.occurrence, code, arrival))
            return false;
    // The request is counted but not carried out: a silent receiver told to start does not begin
    // receiving.
    if (script_.silent)
        return true;
    std::int64_t readyNs = clock_.NowNs();
    for (const ReceiverScript::LateReply& late : script_.lateReplies) {
        if (Picks(late.request, late.occurrence, code, arrival)) {
            // Taken and never answered; the replies to later requests still come.
            if (late.afterMs == kReceiverForever)
                return true;
            readyNs += late.afterMs * kNsPerMs;
            break;
        }
    }
    // The request takes effect now and only its reply waits. A state report that comes late
    // therefore shows the state at the time of the request.
    Reply(Answer(request, arrival), readyNs);
    return true;
}

UpoPacket VirtualReceiver::Answer(const UpoPacket& request, int arrival)
{
    const std::uint8_t code = request[0];
    // Comes before the switch, so a request answered with an error changes nothing.
    for (const ReceiverScript::ErrorReply& e : script_.errorReplies)
        if (Picks(e.request, e.occurrence, code, arrival))
            return Packet(upo::kError, e.code);
    switch (code) {
    case upo::kIdentify: {
        UpoPacket p = Packet(script_.probeReply.value_or(upo::kIdentity));
        // Serial number in bytes 4 to 7, lowest byte first: 123456 (0x0001E240) goes out as 40 E2
        // 01 00.
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<std::uint8_t>(serialNumber_ >> (8 * i));
        return p;
    }
    case upo::kWriteReg:
        registers_[request[1]] = request[2];
        return Packet(upo::kAck);
    case upo::kReadState: {
        UpoPacket p = Packet(upo::kState, StateByte());
        p[1] = static_cast<std::uint8_t>(std::min<std::size_t>(messages_.size(), 255));
        return p;
    }
    // The message stays at the front and can be read again until a release removes it. Text that
    // does not fit the packet is cut off.
    case upo::kReadMessage: {
        if (messages_.empty())
            return Packet(upo::kError, kErrorBufferEmpty);
        UpoPacket p = Packet(upo::kMessage, messages_.front().status);
        const std::string& text = messages_.front().text;
        std::copy_n(text.begin(), std::min<std::size_t>(text.size(), p.size() - upo::kMessageTextFirst),
                    p.begin() + upo::kMessageTextFirst);
        return p;
    }
    // The message goes even when the scenario sets another reply code.
    case upo::kReleaseMessage:
        if (!messages_.empty())
            messages_.pop_front();
        return Packet(script_.releaseReply.value_or(upo::kAck));
    case upo::kStartReceive:
        receiving_ = true;
        return Packet(upo::kAck);
    case upo::kStop:
        receiving_ = false;
        return Packet(upo::kAck);
    // Unlike a message, an event is gone once read. With none waiting the reply is a plain
    // acknowledgement.
    case upo::kReadEvent: {
        if (events_.empty())
            return Packet(upo::kAck);
        const std::uint8_t event = events_.front();
        events_.pop_front();
        return Packet(upo::kEvent, event);
    }
    // Registers, reception and replies already queued stay as they are.
    case upo::kClear:
        messages_.clear();
        events_.clear();
        return Packet(upo::kAck);
    default:
        return Packet(upo::kError, kErrorUnknownCommand);
    }
}
