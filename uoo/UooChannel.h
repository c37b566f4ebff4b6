#pragma once
// Command channel to the unit's test firmware, over the programmer's SPI relay.
//
// Symbol code: a two-bit value s travels as the byte (s << 6) | 0x28 | s
//   s = 0: 0x28   s = 1: 0x69   s = 2: 0xAA   s = 3: 0xEB
// A byte is a valid symbol when bits 5..2 read 1010 (byte & 0x3C == 0x28); a valid
// byte whose bits 7..6 differ from bits 1..0 is corrupted.
//
// One exchange:
//   send phase     eight symbols of the command word, most significant pair first,
//                  then the end mark 0xAA twice (the unit answers each with 0xAA)
//   pump point     the window handles its messages once while a test pumps them
//   receive phase  eight 0x28, whose replies are the status word, most significant
//                  pair first, then the end mark twice again
// A phase that fails (a symbol without a valid reply in 75 relays, a corrupted reply,
// an end mark not answered with 0xAA) starts again after 500 ms. The receive phase
// never sends the command again.
//
// Status word: bit 14 running (low byte: command code), bit 13 done (low byte: result
// code, 0 = success), bit 12 the power-supply test's flag.
#include "core/HexText.h"
#include "core/Shell.h"
#include "core/StationState.h"
#include "platform/Clock.h"

#include <cstdint>
#include <string>

class TAVRLoader;

inline constexpr std::uint32_t kUooRunning = 0x4000;
inline constexpr std::uint32_t kUooDone = 0x2000;
inline constexpr std::uint32_t kUooSupplyFlag = 0x1000;
inline constexpr std::uint16_t kUooPoll = 0x0000;
inline constexpr std::uint16_t kUooAbortCommand = 0x0900;

// Counts of UooSpiSymbol above this are a failed symbol.
inline constexpr std::uint32_t kUooSymbolFailed = 70;

// A unit that never answers must not hold the station forever: after this many phase
// restarts in one exchange (about six seconds of trying) the exchange gives up.
inline constexpr int kUooMaxRestarts = 10;
inline constexpr const char* kUooNoAnswer = "Нет ответа от УОО";

constexpr std::uint8_t UooSymbolByte(unsigned s)
{
    return static_cast<std::uint8_t>(((s & 3u) << 6) | 0x28u | (s & 3u));
}

class UooChannel {
public:
    UooChannel(TAVRLoader& avrLoader, Shell& shell, StationState& state, Clock& clock)
        : AVRLoader(avrLoader), shell_(shell), state_(state), clock_(clock)
    {
    }

    // Relays one symbol byte until a valid reply comes. Returns the relays before the
    // valid one (0..74), 75 when none was valid, 250 for a corrupted reply.
    std::uint32_t UooSpiSymbol(std::uint8_t symbol, std::uint8_t& reply);
    std::uint32_t UooExchange(std::uint16_t command);
    std::uint32_t UooCommand(std::uint16_t command, bool quiet);
    std::uint32_t UooAbort(bool quiet);
    static std::string UooErrorText(std::uint32_t code);

private:
    // Sends the end mark twice; false when a reply is not exactly 0xAA.
    bool SendEndMarks();
    // Sleeps before a phase starts again, and gives up after too many restarts.
    void Restart(int& restarts);

    TAVRLoader& AVRLoader;
    Shell& shell_;
    StationState& state_;
    Clock& clock_;
};
