#pragma once
// The in-process serial backend of the virtual station: named lines, each wired to a
// SerialDevice, on the virtual clock. Bytes take their wire time at the line's rate
// (start bit, data bits, parity, stop bits), and reads wait out the same timeouts as
// the real backend by advancing the clock, so a device that stays silent makes a
// read fail after its timeout of virtual time, at once in real time.
//
// Faults of the line itself: a line can vanish (the adapter pulled out) and a device
// can run at its own rate, in which case what the station sends does not reach it.
#include "platform/SerialPort.h"
#include "sim/clock/VirtualClock.h"
#include "sim/link/SerialDevice.h"

#include <map>
#include <memory>
#include <string>

class VirtualSerialPortFactory final : public SerialPortFactory {
public:
    explicit VirtualSerialPortFactory(VirtualClock& clock);
    ~VirtualSerialPortFactory() override;

    // Wires the named port to a device. deviceBaudRate 0: the device follows any rate;
    // otherwise a port set to another rate loses all the station sends (the device sees
    // only framing errors), so the device stays silent while the bytes take their time.
    void Attach(const std::string& name, SerialDevice& device, std::uint32_t deviceBaudRate = 0);
    // A vanished port cannot be opened (not found), and an open one fails every
    // read and write (device not working) until the port is back and reopened.
    void SetVanished(const std::string& name, bool vanished);

    // What an adapter between the station and the device adds, on every line: the time
    // an opening takes, and the time from a byte's arrival at the device to the first byte
    // of its reply leaving it (the adapter's packet turnaround and the device's handling).
    // Both 0 by default: the wire time alone.
    void SetAdapterDelays(std::int64_t openingNs, std::int64_t turnaroundNs)
    {
        openingNs_ = openingNs;
        turnaroundNs_ = turnaroundNs;
    }

    std::unique_ptr<SerialPort> Open(const std::string& name) override;

    bool IsOpen(const std::string& name) const;
    bool IsVanished(const std::string& name) const;
    int OpenCount(const std::string& name) const;   // successful openings so far
    // Settings of the latest opening of the port, as the station applied them.
    SerialLineSettings LastSettings(const std::string& name) const;
    SerialTimeouts LastTimeouts(const std::string& name) const;
    bool Dtr(const std::string& name) const;
    bool Rts(const std::string& name) const;

    struct Line;

private:
    Line* Find(const std::string& name) const;

    VirtualClock& clock_;
    std::map<std::string, std::shared_ptr<Line>> lines_;
    std::int64_t openingNs_ = 0;
    std::int64_t turnaroundNs_ = 0;
};
