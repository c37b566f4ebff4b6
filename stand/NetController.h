#pragma once
// The stand's power-line network controller, a modem that carries 16-bit words over the
// mains to the unit. The station clocks every bit itself over three lines of the stand:
//   NetClock  control bit 0, to the controller; a pulse is the bit set, then cleared
//   NetData   data bit 0, to the controller; rests at 1
//   NetReply  status bit 5, from the controller: reply bits and the acknowledge
//
// One frame, started by the station; every half bit is one Delay100us (a little over
// 100 us), every byte least significant bit first, a word low byte first:
//   command byte   high nibble the operation, low nibble the length of the whole
//                  exchange in bytes (sent and returned together)
//   parameters     as the operation needs
//     each bit sent:      NetData := bit, wait, NetClock up, wait, NetClock down
//     then:               NetData := 1, wait
//   reply bytes    the length minus the bytes sent
//     each bit received:  NetClock up, wait, read NetReply, NetClock down, wait
//   acknowledge    NetClock up, wait, NetReply low = acknowledged, NetClock down
//   pause          200 waits (over 20 ms), whatever the outcome
// An unacknowledged frame is tried once more after 100 ms.
//
//   frame          sent              returned
//   read version   12                version (a signed byte)
//   read status    22                status: 0x10 a word received, 0x80 sending
//   read word      44                length (must be 1), low byte, high byte
//   reset          91                -
//   configuration  B3 71 05          -
//   acknowledge    C2 00             -
//   transmit word  D4 6F low high    -
//
// Every change of a line is a read-modify-write of its register through the stand, so
// the other outputs of the stand stay as the tests set them.
#include "core/Shell.h"
#include "core/StationState.h"
#include "platform/Clock.h"
#include "stand/Stand.h"

#include <cstdint>
#include <span>

inline constexpr std::uint8_t kNetRxReady = 0x10;  // status: a received word waits
inline constexpr std::uint8_t kNetTxBusy = 0x80;   // status: a transmission is under way

class NetController {
public:
    NetController(Stand& stand, Clock& clock, Shell& shell, StationState& state)
        : stand_(stand), clock_(clock), shell_(shell), state_(state)
    {
    }

    // One frame, at most two attempts. Sends the first `sendCount` bytes of `frame`,
    // stores the reply bytes in `reply` (dropped when it is empty) and returns whether
    // the controller acknowledged. A length nibble below the send count fails at once.
    bool NetExchange(std::span<const std::uint8_t> frame, std::span<std::uint8_t> reply, std::size_t sendCount);

    // Whether the controller answers a version request; never raises, logs nothing.
    bool NetProbe();
    // Logs "Версия сетевого контроллера N".
    void NetReadVersion();
    // Resets the controller and writes its configuration; logs "Сетевой контроллер настроен".
    void NetInit();
    std::uint8_t NetReadStatus();
    // Hands the word over and polls until it has gone out, at most 12 times.
    void NetSend(std::uint16_t word);
    // Hands the word over and polls up to 30 times for the answer; 0 when none came.
    std::uint16_t NetRequest(std::uint16_t word);
    // Reads the received word and acknowledges it.
    std::uint16_t NetReceive();
    void NetAcknowledge();

    static constexpr int kSendPolls = 12;
    static constexpr int kRequestPolls = 30;
    static constexpr std::uint32_t kPollPauseMs = 50;
    static constexpr std::uint32_t kRetryPauseMs = 100;
    static constexpr int kFramePauseDelays = 200;

private:
    bool Attempt(std::span<const std::uint8_t> frame, std::span<std::uint8_t> reply, std::size_t sendCount);
    void SendByte(std::uint8_t byte);
    std::uint8_t ReceiveByte();
    void Transmit(std::uint16_t word);
    // One pause between two status polls, with the window's messages handled while a
    // test lets the operator answer.
    void PollPause();

    Stand& stand_;
    Clock& clock_;
    Shell& shell_;
    StationState& state_;
};
