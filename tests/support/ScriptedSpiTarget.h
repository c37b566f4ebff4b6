#pragma once
// A unit on the SPI relay that answers from a script: queued replies first, then each
// byte echoed back (a symbol byte echoed is a valid symbol). Keeps what it received.
#include "sim/programmer/SpiTarget.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class ScriptedSpiTarget final : public SpiTarget {
public:
    std::uint8_t Transfer(std::uint8_t mosi) override
    {
        received.push_back(mosi);
        if (answer)
            return answer(mosi, received.size() - 1);
        if (!replies.empty()) {
            const std::uint8_t reply = replies.front();
            replies.pop_front();
            return reply;
        }
        return mosi;
    }

    std::deque<std::uint8_t> replies;
    // When set, answers every byte instead of the queue: (byte, index of the transfer).
    std::function<std::uint8_t(std::uint8_t, std::size_t)> answer;
    std::vector<std::uint8_t> received;
};
