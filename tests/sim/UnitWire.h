#pragma once
// The station's side of the unit's wire, for driving a VirtualUnit byte by byte:
// encodes command words into symbol bytes, decodes status words from the replies, and
// runs whole exchanges the way the station's command channel does (a symbol tried up
// to 75 times, a phase begun again 500 ms after a failure).
#include "sim/clock/VirtualClock.h"
#include "sim/unit/UnitSymbols.h"
#include "sim/unit/VirtualUnit.h"

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr std::uint8_t kSymbol0 = kUnitZeroSymbol;
inline constexpr std::uint8_t kMark = kUnitEndMark;

inline std::uint8_t SymbolByte(unsigned pair)
{
    return UnitSymbol(pair);
}

inline std::vector<std::uint8_t> SymbolBytes(std::uint16_t word)
{
    std::vector<std::uint8_t> bytes;
    for (int shift = 14; shift >= 0; shift -= 2)
        bytes.push_back(SymbolByte((word >> shift) & 3u));
    return bytes;
}

inline bool IsValid(std::uint8_t byte)
{
    return IsUnitSymbol(byte);
}

inline bool IsCorrupted(std::uint8_t byte)
{
    return IsCorruptedUnitSymbol(byte);
}

class UnitWire {
public:
    // One relay over a fast link takes about this long, port opening included.
    static constexpr std::int64_t kRelayNs = 1'000'000;

    UnitWire(VirtualUnit& unit, VirtualClock& clock) : unit_(unit), clock_(clock) {}

    std::uint8_t Relay(std::uint8_t byte)
    {
        const std::uint8_t reply = unit_.Transfer(byte);
        sent.push_back(byte);
        replies.push_back(reply);
        clock_.AdvanceNs(kRelayNs);
        return reply;
    }

    std::vector<std::uint8_t> RelayAll(const std::vector<std::uint8_t>& bytes)
    {
        std::vector<std::uint8_t> got;
        for (std::uint8_t b : bytes)
            got.push_back(Relay(b));
        return got;
    }

    // One pass of both phases without any retry; the status decoded from the replies.
    std::uint16_t Plain(std::uint16_t word)
    {
        std::vector<std::uint8_t> bytes = SymbolBytes(word);
        bytes.insert(bytes.end(), {kMark, kMark});
        RelayAll(bytes);
        const std::vector<std::uint8_t> status = RelayAll({kSymbol0, kSymbol0, kSymbol0, kSymbol0, kSymbol0, kSymbol0,
                                                           kSymbol0, kSymbol0, kMark, kMark});
        std::uint16_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = static_cast<std::uint16_t>((value << 2) | (status[static_cast<std::size_t>(i)] & 3));
        return value;
    }

    // The station's exchange. Gives up (nullopt) after maxRestarts restarts of a phase.
    std::optional<std::uint16_t> Exchange(std::uint16_t word, int maxRestarts = 10)
    {
        const std::vector<std::uint8_t> symbols = SymbolBytes(word);
        while (!Phase(symbols, nullptr)) {
            ++sendRestarts;
            if (sendRestarts > maxRestarts)
                return std::nullopt;
            clock_.Sleep(500);
        }
        const std::vector<std::uint8_t> reads(8, kSymbol0);
        std::uint16_t status = 0;
        while (!Phase(reads, &status)) {
            ++receiveRestarts;
            if (receiveRestarts > maxRestarts)
                return std::nullopt;
            clock_.Sleep(500);
        }
        return status;
    }

    // Polls until the done bit shows; nullopt when it has not shown within the time.
    std::optional<std::uint16_t> PollUntilDone(std::int64_t withinMs, std::uint32_t pauseMs = 50)
    {
        const std::int64_t end = clock_.NowNs() + withinMs * 1'000'000;
        while (clock_.NowNs() <= end) {
            const auto status = Exchange(0x0000);
            if (status && (*status & 0x2000))
                return status;
            clock_.Sleep(pauseMs);
        }
        return std::nullopt;
    }

    std::vector<std::uint8_t> sent;
    std::vector<std::uint8_t> replies;
    int sendRestarts = 0;
    int receiveRestarts = 0;
    std::vector<int> counts;  // relays before the valid reply, per symbol tried

private:
    // Relays a symbol until a valid reply: the relays before it, 75 for none, 250 corrupted.
    int RelaySymbol(std::uint8_t byte, std::uint8_t& reply)
    {
        for (int i = 0; i < 75; ++i) {
            reply = Relay(byte);
            if (IsValid(reply))
                return IsCorrupted(reply) ? 250 : i;
        }
        return 75;
    }

    bool Phase(const std::vector<std::uint8_t>& symbols, std::uint16_t* status)
    {
        std::uint16_t value = 0;
        for (std::uint8_t s : symbols) {
            std::uint8_t reply = 0;
            const int count = RelaySymbol(s, reply);
            counts.push_back(count);
            if (count > 70)
                return false;
            value = static_cast<std::uint16_t>((value << 2) | (reply & 3));
        }
        for (int mark = 0; mark < 2; ++mark) {
            std::uint8_t reply = 0;
            const int count = RelaySymbol(kMark, reply);
            if (count > 70 || reply != kMark)
                return false;
        }
        if (status)
            *status = value;
        return true;
    }

    VirtualUnit& unit_;
    VirtualClock& clock_;
};
