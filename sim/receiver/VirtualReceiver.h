#pragma once
// One simulated telephone-message receiver: answers each 64-byte request packet with one
// reply packet (upo/UpoPacket.h), keeps its registers, its received messages and its
// events, and shows its state byte. Messages reach it from the telephone line
// (sim/receiver/TelephoneLine.h); the scenario's faults are applied here.
#include "platform/Clock.h"
#include "sim/receiver/ReceiverScript.h"
#include "upo/UpoPacket.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

class VirtualReceiver {
public:
    VirtualReceiver(Clock& clock, const ReceiverScript& script, std::uint32_t serialNumber)
        : clock_(clock), script_(script), serialNumber_(serialNumber)
    {
    }

    // The station opened it: stale packets come up first.
    void Opened();
    // The station writes a request packet. False when the write sent nothing (the
    // scenario's unsent request): the receiver never saw it. Otherwise its reply, if it
    // gives one, waits to be read from when the scenario lets it come.
    bool Take(const UpoPacket& request);
    // The next waiting packet, if it has come by now.
    bool Give(UpoPacket& packet);

    // From the line.
    void Receive(std::uint8_t status, const std::string& text);
    void Report(std::uint8_t event) { events_.push_back(event); }
    // Until when the line is held (bits 0..3) and the operation runs (bit 7), in ns;
    // a negative end: for good.
    void HoldLineUntil(std::int64_t ns) { lineUntilNs_ = ns; }
    void BusyUntil(std::int64_t ns) { busyUntilNs_ = ns; }

    std::uint32_t SerialNumber() const { return serialNumber_; }
    void SetSerialNumber(std::uint32_t serialNumber) { serialNumber_ = serialNumber; }
    std::uint8_t Register(std::uint8_t reg) const { return registers_[reg]; }
    std::uint8_t StateByte() const;
    std::size_t MessagesWaiting() const { return messages_.size(); }
    // The texts of the latest messages received (kRecentMessages at most), oldest first,
    // in UTF-8; kept whatever the station reads or releases.
    const std::deque<std::string>& RecentMessages() const { return recent_; }
    static constexpr std::size_t kRecentMessages = 10;
    bool Receiving() const { return receiving_; }
    // How many times each request code came.
    int Requests(std::uint8_t code) const;

private:
    struct Message {
        std::uint8_t status;
        std::string text;  // code page 1251
    };
    // A reply and the time from which it can be read.
    struct Outgoing {
        UpoPacket packet;
        std::int64_t readyNs;
    };
    // The reply to a request that arrived for the given time, as its code asks.
    UpoPacket Answer(const UpoPacket& request, int arrival);
    void Reply(const UpoPacket& reply, std::int64_t readyNs = 0) { out_.push_back({reply, readyNs}); }
    static bool Until(std::int64_t endNs, std::int64_t nowNs) { return endNs < 0 || nowNs < endNs; }
    // Whether a scenario rule for `request` (its `occurrence`-th arrival, 0 every one)
    // picks this arrival of `code`.
    static bool Picks(std::uint8_t request, int occurrence, std::uint8_t code, int arrival)
    {
        return request == code && (occurrence == 0 || occurrence == arrival);
    }

    Clock& clock_;
    const ReceiverScript& script_;
    std::uint32_t serialNumber_;
    std::array<std::uint8_t, 256> registers_{};
    std::deque<Message> messages_;
    std::deque<std::string> recent_;
    std::deque<std::uint8_t> events_;
    std::deque<Outgoing> out_;
    std::map<std::uint8_t, int> requests_;
    std::int64_t lineUntilNs_ = 0;
    std::int64_t busyUntilNs_ = 0;
    bool receiving_ = false;
};
