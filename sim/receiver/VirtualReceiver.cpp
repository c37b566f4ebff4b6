#include "VirtualReceiver.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kErrorUnknownCommand = 1;
constexpr std::uint8_t kErrorBufferEmpty = 4;

UpoPacket Packet(std::uint8_t code, std::uint8_t byte2 = 0)
{
    UpoPacket p{};
    p[0] = code;
    p[2] = byte2;
    return p;
}

}  // namespace

void VirtualReceiver::Opened()
{
    // Replies the station never read the last time: old state reports.
    for (int i = 0; i < script_.stalePackets; ++i)
        Reply(Packet(upo::kState, StateByte()));
}

bool VirtualReceiver::Give(UpoPacket& packet)
{
    if (out_.empty())
        return false;
    packet = out_.front();
    out_.pop_front();
    return true;
}

void VirtualReceiver::Receive(std::uint8_t status, const std::string& text)
{
    if (messages_.size() < 255)
        messages_.push_back({status, text});
}

std::uint8_t VirtualReceiver::StateByte() const
{
    const std::int64_t now = clock_.NowNs();
    std::uint8_t state = 0;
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

void VirtualReceiver::Take(const UpoPacket& request)
{
    const std::uint8_t code = request[0];
    const int arrival = ++requests_[code];
    if (script_.silent)
        return;
    for (const ReceiverScript::ErrorReply& e : script_.errorReplies) {
        if (e.request == code && (e.occurrence == 0 || e.occurrence == arrival)) {
            Reply(Packet(upo::kError, e.code));
            return;
        }
    }
    switch (code) {
    case upo::kIdentify: {
        UpoPacket p = Packet(script_.probeReply.value_or(upo::kIdentity));
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<std::uint8_t>(serialNumber_ >> (8 * i));
        Reply(p);
        return;
    }
    case upo::kWriteReg:
        registers_[request[1]] = request[2];
        Reply(Packet(upo::kAck));
        return;
    case upo::kReadState: {
        UpoPacket p = Packet(upo::kState, StateByte());
        p[1] = static_cast<std::uint8_t>(std::min<std::size_t>(messages_.size(), 255));
        Reply(p);
        return;
    }
    case upo::kReadMessage: {
        if (messages_.empty()) {
            Reply(Packet(upo::kError, kErrorBufferEmpty));
            return;
        }
        UpoPacket p = Packet(upo::kMessage, messages_.front().status);
        const std::string& text = messages_.front().text;
        std::copy_n(text.begin(), std::min<std::size_t>(text.size(), p.size() - upo::kMessageTextFirst),
                    p.begin() + upo::kMessageTextFirst);
        Reply(p);
        return;
    }
    case upo::kReleaseMessage:
        if (!messages_.empty())
            messages_.pop_front();
        Reply(Packet(upo::kAck));
        return;
    case upo::kStartReceive:
        receiving_ = true;
        Reply(Packet(upo::kAck));
        return;
    case upo::kStop:
        receiving_ = false;
        Reply(Packet(upo::kAck));
        return;
    case upo::kReadEvent:
        if (events_.empty()) {
            Reply(Packet(upo::kAck));
        } else {
            Reply(Packet(upo::kEvent, events_.front()));
            events_.pop_front();
        }
        return;
    case upo::kClear:
        messages_.clear();
        events_.clear();
        Reply(Packet(upo::kAck));
        return;
    default:
        Reply(Packet(upo::kError, kErrorUnknownCommand));
        return;
    }
}
