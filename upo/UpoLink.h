#pragma once
// The link to the telephone-message receiver ("УПО"): finding the configured receiver,
// the packet exchange, its commands, and fetching the messages and events it received.
// One request packet, then polls for the one reply packet (upo/UpoPacket.h).
//
// Failures are StationError with the operator's text; the log lines go to the shell.
// Every packet lives in a fixed 64-byte block: nothing is allocated per packet.
#include "core/Shell.h"
#include "core/StationState.h"
#include "platform/Clock.h"
#include "platform/UpoTransport.h"
#include "upo/UpoNumberText.h"
#include "upo/UpoPacket.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Limits that keep a misbehaving receiver from holding the station forever.
// A receiver holds at most 255 messages; one that goes on sending more than this many
// stale packets at open never stops.
inline constexpr int kUpoDrainLimit = 1000;
inline constexpr const char* kUpoNeverQuiet = "УПО не прекращает передачу данных";
// Passes of one message fetch: 255 messages and as many events are far below it.
inline constexpr int kUpoReceiveLimit = 1000;
inline constexpr const char* kUpoEndlessMessages = "УПО не прекращает выдачу сообщений";
// How long the receiver may stay busy with an operation after a series.
inline constexpr std::int64_t kUpoWaitIdleLimitMs = 60'000;
inline constexpr const char* kUpoStaysBusy = "УПО не завершает операцию";

class UpoLink {
public:
    UpoLink(UpoTransport& transport, Shell& shell, StationState& state, Clock& clock)
        : transport_(transport), shell_(shell), state_(state), clock_(clock)
    {
    }
    UpoLink(const UpoLink&) = delete;
    UpoLink& operator=(const UpoLink&) = delete;

    // Packets. True when a packet came (went); a failure of the system is logged and raised.
    bool UpoRead(std::intptr_t handle, UpoPacket& buffer);
    bool UpoWrite(std::intptr_t handle, const UpoPacket& packet);

    // Opens the receiver at the index, drains what it had waiting and asks its serial
    // number. The open handle, or kInvalidHandle.
    std::intptr_t UpoFindDevice(std::size_t index, std::uint32_t& serialNumber);
    // Finds the receiver whose number is configured and keeps it in FUpoHandle.
    void UpoOpen();
    // Closes the receiver if one is open.
    void UpoClose();
    // The serial numbers of the receivers present, in index order: each is opened, asked
    // its number and closed again, and nothing else is sent. The search ends at the first
    // index that gives no receiver, as UpoOpen's does.
    std::vector<std::uint32_t> UpoSerialNumbers();

    // One exchange with the open receiver; the caller judges the reply code.
    void UpoCommand(const UpoPacket& request, UpoPacket& reply);
    static std::string UpoErrorText(std::uint8_t code);
    void UpoWriteReg(std::uint8_t reg, std::uint8_t value);
    void UpoClear();
    // The state byte; pending (if given) receives the number of messages waiting.
    std::uint8_t UpoReadState(std::uint8_t* pending = nullptr);
    void UpoStartReceive();
    void UpoStop();

    // Fetches, logs and releases every waiting message, reading events on the way.
    // state receives the first state byte of the last pass, as a signed byte.
    // Returns the number of faulty messages fetched.
    int UpoReceiveMessages(int& state);
    // Reads and logs one event; its code, 0 when none was waiting.
    std::uint8_t UpoReadEvent();
    static std::string UpoEventText(std::uint8_t code);
    // Waits until the receiver's operation has ended.
    void UpoWaitIdle();

private:
    // A request packet with its code, every other byte zero.
    static UpoPacket Request(std::uint8_t code);
    // UpoCommand, and the wrong-answer failure unless the reply code is one of the two.
    void Expect(const UpoPacket& request, UpoPacket& reply, std::uint8_t accepted, const char* wrong,
                int alsoAccepted = -1);

    UpoTransport& transport_;
    Shell& shell_;
    StationState& state_;
    Clock& clock_;
};
