/*
 * Offers the simulated receivers to the station as a transport with paths, handles, reads and
 * writes. TakeList builds the receivers from the script, and receivers_, configuredSerial_ and
 * opens_ run in parallel by index. Since a handle is tied to an index, a changed list waits until
 * no handle is open. Read and Write first move the telephone line up to the present, then pass the
 * packet to or from the receiver.
 */
#include "VirtualReceivers.h"

#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

// The line gets the member script_, not the parameter. It and the receivers keep references to
// that member, so an assignment in SetScript reaches them all.
VirtualReceivers::VirtualReceivers(Clock& clock, const ReceiverScript& script)
    : clock_(clock), script_(script), line_(clock, script_)
{
    TakeList();
}

void VirtualReceivers::SetScript(const ReceiverScript& script)
{
    // Compared before the script is overwritten. A change still pending from an earlier call is
    // kept, even if the newest script has the same list as the one before it.
    listChanged_ = listChanged_ || script.absent != script_.absent || script.serialNumbers != script_.serialNumbers;
    script_ = script;
    // Unless the station holds one, the receivers change at once, as a receiver plugged
    // in or out does, and the panel shows the new ones.
    TakeListIfDue();
}

void VirtualReceivers::SetConfiguredNumber(std::function<std::uint32_t()> configured)
{
    configured_ = std::move(configured);
    // A receiver held open keeps its number until its next Open.
    for (std::size_t i = 0; i < receivers_.size(); ++i)
        if (configuredSerial_[i] && opens_[i] == 0)
            receivers_[i]->SetSerialNumber(configured_ ? configured_() : 0);
}

void VirtualReceivers::TakeListIfDue()
{
    if (listChanged_ && openHandles_ == 0)
        TakeList();
}

void VirtualReceivers::TakeList()
{
    listChanged_ = false;
    std::vector<std::optional<std::uint32_t>> serials;
    // An absent receiver gives an empty list. No serial numbers at all give one empty entry, which
    // is one receiver with the configured number.
    if (!script_.absent)
        serials = script_.serialNumbers.empty() ? decltype(serials)(1) : script_.serialNumbers;
    // Receivers past the new end are destroyed by the resize below, so the line must let go of
    // them first or it would keep a dangling pointer.
    for (std::size_t i = serials.size(); i < receivers_.size(); ++i)
        if (line_.Attached() == receivers_[i].get())
            line_.Attach(nullptr);
    // Only ever shortens. Going from three receivers to two keeps the first two with their
    // messages, registers and request counts.
    receivers_.resize(std::min(receivers_.size(), serials.size()));
    configuredSerial_.clear();
    for (std::size_t i = 0; i < serials.size(); ++i) {
        // A receiver without a number of its own has the one the station is configured for.
        const std::uint32_t number = serials[i] ? *serials[i] : configured_ ? configured_() : 0;
        if (i < receivers_.size())
            receivers_[i]->SetSerialNumber(number);
        else
            receivers_.push_back(std::make_unique<VirtualReceiver>(clock_, script_, number));
        configuredSerial_.push_back(!serials[i]);
    }
    // Zeroing is right only because no handle is open whenever the list is taken.
    opens_.assign(receivers_.size(), 0);
}

bool VirtualReceivers::Locate(std::size_t index, UpoDevicePath& path)
{
    TakeListIfDue();
    if (index >= receivers_.size()) {
        SetLastSystemError(SystemErrorFromErrno(ENODEV));
        return false;
    }
    std::snprintf(path.text.data(), path.text.size(), "sim:%zu", index);
    return true;
}

std::intptr_t VirtualReceivers::Open(const UpoDevicePath& path)
{
    // Must come before the index is checked, as the number of receivers may change here.
    TakeListIfDue();
    const char* text = path.text.data();
    std::size_t index = 0;
    const std::size_t length = strnlen(text, path.text.size());
    // At least one character has to follow "sim:", hence the 5. The length comes from strnlen, so
    // a path without a terminator is not read past its array.
    if (length < 5 || std::strncmp(text, "sim:", 4) != 0 ||
        std::from_chars(text + 4, text + length, index).ec != std::errc() || index >= receivers_.size()) {
        SetLastSystemError(SystemErrorFromErrno(ENOENT));
        return kNoHandle;
    }
    // The station holds the receiver's interface already: a second claim of it fails.
    if (opens_[index] > 0) {
        SetLastSystemError(SystemErrorFromErrno(EBUSY));
        return kNoHandle;
    }
    VirtualReceiver& receiver = *receivers_[index];
    // Asked again at each open, since the station's configured number may have changed meanwhile.
    if (configuredSerial_[index])
        receiver.SetSerialNumber(configured_ ? configured_() : 0);
    receiver.Opened();
    // The receiver opened last gets the line, and its count of series starts again from 0.
    line_.Attach(&receiver);
    ++openHandles_;
    ++opens_[index];
    // "sim:1" gives handle 2. Adding one keeps 0 and below free, which ByHandle refuses.
    return static_cast<std::intptr_t>(index) + 1;
}

VirtualReceiver* VirtualReceivers::ByHandle(std::intptr_t handle)
{
    // A handle is good from its Open to its Close.
    if (handle < 1 || static_cast<std::size_t>(handle) > receivers_.size() ||
        opens_[static_cast<std::size_t>(handle) - 1] == 0) {
        SetLastSystemError(SystemErrorFromErrno(EBADF));
        return nullptr;
    }
    return receivers_[static_cast<std::size_t>(handle) - 1].get();
}

bool VirtualReceivers::Read(std::intptr_t handle, std::span<std::uint8_t, kUpoPacketSize> buffer,
                            std::size_t& count)
{
    count = 0;
    VirtualReceiver* receiver = ByHandle(handle);
    if (!receiver)
        return false;
    line_.Advance();
    UpoPacket packet;
    if (receiver->Give(packet)) {
        std::copy(packet.begin(), packet.end(), buffer.begin());
        count = kUpoPacketSize;
    }
    // Nothing to read yet is a success with a count of 0; only a bad handle fails.
    return true;
}

bool VirtualReceivers::Write(std::intptr_t handle, std::span<const std::uint8_t, kUpoPacketSize> packet,
                             std::size_t& count)
{
    count = 0;
    VirtualReceiver* receiver = ByHandle(handle);
    if (!receiver)
        return false;
    // Messages due before this request meet the receiver as it was until now: one due at 10 s is
    // still received when a stop is written at 12 s.
    line_.Advance();
    UpoPacket request;
    std::copy(packet.begin(), packet.end(), request.begin());
    // A write that the system took no byte of succeeds all the same, with nothing sent.
    count = receiver->Take(request) ? kUpoPacketSize : 0;
    return true;
}

// The line stays attached to the closed receiver. Closing the last handle brings in a list that
// was waiting.
void VirtualReceivers::Close(std::intptr_t handle)
{
    if (ByHandle(handle) && opens_[static_cast<std::size_t>(handle) - 1] > 0) {
        --openHandles_;
        --opens_[static_cast<std::size_t>(handle) - 1];
    }
    TakeListIfDue();
}
