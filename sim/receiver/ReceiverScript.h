#pragma once
// How the simulated receivers behave, as a scenario tells it. Plain data;
// sim/receiver/ReceiverStatements.cpp reads it from text, VirtualReceivers acts on it.
// Everything left unset is one healthy receiver at index 0 whose serial number is the
// one the station is configured for.
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr std::int64_t kReceiverForever = -1;

struct ReceiverScript {
    // No receiver attached at all.
    bool absent = false;
    // Serial numbers of the receivers in index order; an unset one is the configured
    // number. Empty: one receiver with the configured number.
    std::vector<std::optional<std::uint32_t>> serialNumbers;
    // Every receiver takes requests and never answers one.
    bool silent = false;
    // The probe is answered with this code in place of 0x1A.
    std::optional<std::uint8_t> probeReply;
    // Packets waiting in every receiver when the station opens it.
    int stalePackets = 0;

    // An error reply (0x04 with the code) to a request: the N-th time it comes, or every
    // time (occurrence 0). Counted per receiver since switch-on.
    struct ErrorReply {
        std::uint8_t request = 0;
        std::uint8_t code = 0;
        int occurrence = 0;
        bool operator==(const ErrorReply&) const = default;
    };
    std::vector<ErrorReply> errorReplies;

    // The station's write of a request sends nothing (the system takes no byte of it),
    // so the receiver never sees it: the N-th time it is sent, or every time (0).
    // Counted with the other requests, per receiver since switch-on.
    struct UnsentRequest {
        std::uint8_t request = 0;
        int occurrence = 0;
        bool operator==(const UnsentRequest&) const = default;
    };
    std::vector<UnsentRequest> unsentRequests;

    // The reply to a request comes so long after the request (kReceiverForever: never);
    // replies leave the receiver in the order of their requests, so a late one holds up
    // those behind it. Counted as ErrorReply.
    struct LateReply {
        std::uint8_t request = 0;
        int occurrence = 0;
        std::int64_t afterMs = 0;
        bool operator==(const LateReply&) const = default;
    };
    std::vector<LateReply> lateReplies;

    // The release of a message is answered with this code in place of 0x02.
    std::optional<std::uint8_t> releaseReply;

    // The unit's series: how many messages, when the first call comes and how far apart
    // they are; the line is busy (state bits 0..3) for a while before each message.
    int messages = 3;
    std::int64_t firstMessageMs = 2'000;
    std::int64_t messageSpacingMs = 4'000;
    std::int64_t callMs = 1'000;

    // A message received with a fault: status code, which message of the series (from 1;
    // 0 every one) and which series since the receiver was opened (from 1; 0 any).
    struct FaultyMessage {
        std::uint8_t status = 0;
        int message = 0;
        int series = 0;
        bool operator==(const FaultyMessage&) const = default;
    };
    std::vector<FaultyMessage> faultyMessages;

    // What the stand's attenuation switch does to reception: every message arrives with
    // this status, or none arrives. The switch is on from the second series after the
    // receiver was opened (the operator follows the test's prompts).
    std::optional<std::uint8_t> attenuatedStatus;
    bool attenuatedLost = false;

    // An event the receiver reports during a series: its code, which series (from 1; 0
    // each), and how long after the series began.
    struct Event {
        std::uint8_t code = 0;
        int series = 0;
        std::int64_t afterMs = 0;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;

    // How long the receiver stays busy with its operation (state bit 7) after a series
    // ended, and how long it holds the line (bits 0..3) from the series' start; 0: not
    // at all, kReceiverForever: for good.
    std::int64_t busyAfterSeriesMs = 0;
    std::int64_t lineHeldMs = 0;
};
