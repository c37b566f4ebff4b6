#pragma once
// How the stand's network controller, the power line and the unit's supply behave, as a
// scenario tells it (the word "network", sim/controller/NetworkStatements.cpp). Plain
// data; everything left unset is a healthy bench: a controller that answers every frame,
// a line that loses nothing, an operator who switches the unit's supply off and on again
// a few seconds after the power-supply test asks for it.
#include <cstdint>
#include <optional>

// The frames of the controller, for faults that strike one kind only.
enum class NetFrameKind : std::uint8_t {
    Any,
    Version,        // 12
    Status,         // 22
    Receive,        // 44
    Reset,          // 91
    Configuration,  // B3 71 05
    Acknowledge,    // C2 00
    Transmit,       // D4 6F low high
};

inline constexpr std::int64_t kNetNever = -1;

struct NetworkScript {
    // The controller answers nothing: no reply bits, no acknowledge.
    bool silent = false;
    // The controller returns its reply bytes but never acknowledges frames of this kind.
    std::optional<NetFrameKind> noAcknowledge;
    // ... only at the first attempt of each such frame: the station's second attempt,
    // the same bytes again right after it, is taken.
    bool noAcknowledgeOnce = false;
    std::uint8_t version = 0x17;
    // The length byte of every received word (the station wants 1).
    std::uint8_t receivedLength = 1;
    // The unit's answer to a request word 0100.
    std::uint16_t answer = 0x8100;

    // Lost answers among the requests, counted from 1 since switch-on: every Nth, an even
    // share in percent, and every one after the Kth. 0 switches a rule off.
    int loseEvery = 0;
    int loseSharePercent = 0;
    int loseAfter = 0;
    // Share in percent of the requests that the attenuation costs while it is switched in.
    int attenuationLossPercent = 0;

    // The operator at the unit's supply during the power-supply test (revision 5 and
    // lower): off this long after the test's 3900 reached the unit, on again this long
    // after it went off. kNetNever: the operator never does it.
    std::int64_t supplyOffAfterMs = 3'000;
    std::int64_t supplyOnAfterMs = 3'000;

    bool operator==(const NetworkScript&) const = default;
};
