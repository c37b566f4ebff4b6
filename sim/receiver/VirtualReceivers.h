#pragma once
// The simulated receivers behind the station's receiver transport: index i is the i-th
// serial number of the scenario (by default one receiver, index 0, with the number the
// station is configured for), each a VirtualReceiver, all on one telephone line to the
// unit. Paths are "sim:INDEX"; a handle is the index plus one.
#include "platform/Clock.h"
#include "platform/UpoTransport.h"
#include "sim/receiver/ReceiverScript.h"
#include "sim/receiver/TelephoneLine.h"
#include "sim/receiver/VirtualReceiver.h"

#include <functional>
#include <memory>
#include <vector>

class VirtualReceivers final : public UpoTransport {
public:
    VirtualReceivers(Clock& clock, const ReceiverScript& script);

    // Where the configured serial number comes from (the station's settings); 0 without.
    void SetConfiguredNumber(std::function<std::uint32_t()> configured) { configured_ = std::move(configured); }

    bool Locate(std::size_t index, UpoDevicePath& path) override;
    std::intptr_t Open(const UpoDevicePath& path) override;
    bool Read(std::intptr_t handle, std::span<std::uint8_t, kUpoPacketSize> buffer, std::size_t& count) override;
    bool Write(std::intptr_t handle, std::span<const std::uint8_t, kUpoPacketSize> packet,
               std::size_t& count) override;
    void Close(std::intptr_t handle) override;

    std::size_t Count() const { return receivers_.size(); }
    VirtualReceiver& At(std::size_t index) { return *receivers_[index]; }
    TelephoneLine& Line() { return line_; }
    // Handles open now.
    int OpenHandles() const { return openHandles_; }

private:
    VirtualReceiver* ByHandle(std::intptr_t handle);

    Clock& clock_;
    ReceiverScript script_;
    TelephoneLine line_;
    std::vector<std::unique_ptr<VirtualReceiver>> receivers_;
    std::vector<bool> configuredSerial_;
    std::function<std::uint32_t()> configured_;
    int openHandles_ = 0;
};
