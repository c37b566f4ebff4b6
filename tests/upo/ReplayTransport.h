#pragma once
// A receiver that answers from a list: each read takes the next entry, a packet or
// nothing. It records every request written, for the tests that count them.
#include "platform/UpoTransport.h"
#include "upo/UpoPacket.h"

#include <cerrno>
#include <deque>
#include <optional>
#include <vector>

class ReplayTransport final : public UpoTransport {
public:
    std::deque<std::optional<UpoPacket>> reads;  // empty list: nothing waits
    std::vector<std::uint8_t> requests;
    int reads_made = 0;
    bool failReads = false;
    bool writeNothing = false;

    static UpoPacket Packet(std::uint8_t code, std::uint8_t byte1 = 0, std::uint8_t byte2 = 0)
    {
        UpoPacket p{};
        p[0] = code;
        p[1] = byte1;
        p[2] = byte2;
        return p;
    }

    bool Locate(std::size_t index, UpoDevicePath&) override
    {
        if (index == 0)
            return true;
        SetLastSystemError(SystemErrorFromErrno(ENODEV));
        return false;
    }
    std::intptr_t Open(const UpoDevicePath&) override { return 1; }
    bool Read(std::intptr_t, std::span<std::uint8_t, kUpoPacketSize> buffer, std::size_t& count) override
    {
        ++reads_made;
        count = 0;
        if (failReads) {
            SetLastSystemError(SystemErrorFromErrno(EIO));
            return false;
        }
        if (reads.empty())
            return true;
        const auto next = reads.front();
        reads.pop_front();
        if (next) {
            std::copy(next->begin(), next->end(), buffer.begin());
            count = kUpoPacketSize;
        }
        return true;
    }
    bool Write(std::intptr_t, std::span<const std::uint8_t, kUpoPacketSize> packet, std::size_t& count) override
    {
        requests.push_back(packet[0]);
        count = writeNothing ? 0 : kUpoPacketSize;
        return true;
    }
    void Close(std::intptr_t) override {}
};
