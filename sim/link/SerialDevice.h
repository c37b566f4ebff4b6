#pragma once
// A simulated device at the far end of a serial line. The line hands it the bytes the
// station sends, one at a time, with the virtual time at which each arrived; whatever
// the device appends to reply goes back down the line.
#include <cstdint>
#include <vector>

class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    virtual void Receive(std::uint8_t byte, std::int64_t arrivalNs, std::vector<std::uint8_t>& reply) = 0;
};
