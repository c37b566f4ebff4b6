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
    // A receiver without a number of its own takes it now (unless the station holds it)
    // and at every open.
    void SetConfiguredNumber(std::function<std::uint32_t()> configured);

    bool Locate(std::size_t index, UpoDevicePath& path) override;
    std::intptr_t Open(const UpoDevicePath& path) override;
    bool Read(std::intptr_t handle, std::span<std::uint8_t, kUpoPacketSize> buffer, std::size_t& count) override;
    bool Write(std::intptr_t handle, std::span<const std::uint8_t, kUpoPacketSize> packet,
               std::size_t& count) override;
    void Close(std::intptr_t handle) override;

    // A new script. Its faults and the unit's series hold from the next request and the
    // next series on; a changed list of receivers (absent, serial numbers) once no handle
    // is open, at the next Locate or Open: a receiver the station holds stays until it is
    // closed. Receivers that stay keep their counts of requests.
    void SetScript(const ReceiverScript& script);

    std::size_t Count() const { return receivers_.size(); }
    VirtualReceiver& At(std::size_t index) { return *receivers_[index]; }
    const VirtualReceiver& At(std::size_t index) const { return *receivers_[index]; }
    // Whether the station holds the receiver at this index open.
    bool IsOpen(std::size_t index) const { return opens_[index] > 0; }
    TelephoneLine& Line() { return line_; }
    // Handles open now.
    int OpenHandles() const { return openHandles_; }

private:
    VirtualReceiver* ByHandle(std::intptr_t handle);
    // Makes the receivers the script's list says, keeping those at the indexes that stay.
    void TakeList();
    void TakeListIfDue();

    Clock& clock_;
    ReceiverScript script_;
    TelephoneLine line_;
    std::vector<std::unique_ptr<VirtualReceiver>> receivers_;
    std::vector<bool> configuredSerial_;
    std::vector<int> opens_;
    bool listChanged_ = false;  // the list of the script differs from the receivers there are
    std::function<std::uint32_t()> configured_;
    int openHandles_ = 0;
};
