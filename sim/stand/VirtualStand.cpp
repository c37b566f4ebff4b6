#include "VirtualStand.h"

// Without the driver open the program reaches no port: reads give 0xFF and writes are
// lost, as with ppdev before it has found the parallel ports.
std::uint8_t VirtualStand::GetPortByte(std::uint16_t port)
{
    std::uint8_t value = 0xFF;
    if (active_) {
        if (port == base_)
            value = data_;
        else if (port == base_ + 1)
            value = StatusNow();
        else if (port == base_ + 2)
            value = control_;
    }
    accesses_.Add({false, port, value});
    return value;
}

void VirtualStand::SetPortByte(std::uint16_t port, std::uint8_t value)
{
    accesses_.Add({true, port, value});
    if (!active_)
        return;
    if (port == base_)
        data_ = value;
    else if (port == base_ + 2)
        control_ = value;
    if (net_ && (port == base_ || port == base_ + 2))
        net_->LinesChanged(data_, control_);
}

std::uint8_t VirtualStand::StatusNow()
{
    if (unit_) {
        SetInd(unit_->Ind());
        SetPhoneRelay(unit_->PhoneRelay());
    }
    statusRead_ = status_;
    if (net_)
        statusRead_ = static_cast<std::uint8_t>(net_->ReadReply() ? (status_ | 0x20) : (status_ & ~0x20));
    return statusRead_;
}
