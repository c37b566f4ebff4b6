#pragma once
// A device on the target's SPI bus, reached through the programmer's 'u' relay.
#include <cstdint>
#include <vector>

class SpiTarget {
public:
    virtual ~SpiTarget() = default;
    // Clocks one byte out to the target and returns the byte clocked back.
    virtual std::uint8_t Transfer(std::uint8_t mosi) = 0;
};

// A stand-in target: answers every byte with a settable byte and keeps what it got,
// unless told not to (avrprog-sim serves a station for hours).
class EchoSpiTarget final : public SpiTarget {
public:
    std::uint8_t Transfer(std::uint8_t mosi) override
    {
        if (keep)
            received.push_back(mosi);
        return answer;
    }
    std::uint8_t answer = 0x00;
    bool keep = true;
    std::vector<std::uint8_t> received;
};
