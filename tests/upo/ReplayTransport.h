#pragma once
// A receiver that answers from a list: each read takes the next entry, a packet or
// nothing. It records the code of every request written, for the tests that count
// them, and the last request whole.
#include "platform/UpoTransport.h"
#include "upo/UpoPacket.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

class ReplayTransport final : public UpoTransport {
public:
    std::deque<std::optional<UpoPacket>> reads;  // empty list: nothing waits
    std::vector<std::uint8_t> requests;
    UpoPacket lastRequest{};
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
    // A packet as the wire carries it: these first bytes, every other byte 0.
    static UpoPacket Bytes(std::initializer_list<std::uint8_t> first)
    {
        UpoPacket p{};
        std::copy(first.begin(), first.end(), p.begin());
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
        std::copy(packet.begin(), packet.end(), lastRequest.begin());
        count = writeNothing ? 0 : kUpoPacketSize;
        return true;
    }
    void Close(std::intptr_t) override {}
};
