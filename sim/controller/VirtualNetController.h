#pragma once
// The stand's power-line network controller: what it does with the frames the station
// clocks in (sim/controller/NetWire.h), and its side of the power line to the unit.
//
//   frame          sent              reply            effect once acknowledged
//   read version   12                version          -
//   read status    22                status           -
//   read word      44                length low high  -   (length 1; nothing waiting: 0 0 0)
//   reset          91                -                unconfigured, nothing waiting or sending;
//                                                     deaf for 100 ms after the frame's pause
//   configuration  B3 71 05          -                configured (other bytes are refused)
//   acknowledge    C2 00             -                the received word is taken
//   transmit word  D4 6F low high    -                sends the word: status 0x80 for 20 ms
//                                                     (refused until configured)
// Status: 0x80 while a word goes out, 0x10 while a received word waits for its
// acknowledge; a newer word replaces one not yet taken.
//
// A scenario may have it refuse frames: every one (of a kind), or only the first attempt
// of each, taking the station's second attempt, the same bytes again.
//
// The controller answers nothing while the unit's supply is off (it is fed from the
// unit's side on the bench) or when the scenario makes it silent.
#include "platform/Clock.h"
#include "sim/controller/NetWire.h"
#include "sim/controller/NetworkScript.h"
#include "sim/power/PowerLine.h"
#include "sim/stand/StandNetLines.h"

#include <cstdint>
#include <optional>
#include <vector>

class VirtualNetController final : public StandNetLines, private NetFrames {
public:
    VirtualNetController(Clock& clock, PowerLine& line, const NetworkScript& script = {});

    void LinesChanged(std::uint8_t data, std::uint8_t control) override;
    bool ReadReply() override { return wire_.ReadReply(); }

    NetWire& Wire() { return wire_; }
    const NetWire& Wire() const { return wire_; }
    // The behaviour from the next frame on; a frame refused once is still taken at its retry.
    void SetScript(const NetworkScript& script) { script_ = script; }
    bool Configured() const { return configured_; }
    std::uint8_t StatusByte();

    static constexpr std::int64_t kTransmitNs = 20'000'000;
    static constexpr std::int64_t kResetNs = 100'000'000;
    static constexpr std::uint8_t kRxReady = 0x10;
    static constexpr std::uint8_t kTxBusy = 0x80;

private:
    int ParametersOf(std::uint8_t command) override;
    std::vector<std::uint8_t> Reply(const std::vector<std::uint8_t>& sent, std::size_t count) override;
    bool Complete(const std::vector<std::uint8_t>& sent) override;
    bool Answers() override;
    std::int64_t BusyAfterNs(const std::vector<std::uint8_t>& sent) override;
    bool RefusedByScript(NetFrameKind kind, const std::vector<std::uint8_t>& sent);

    void Advance();
    NetFrameKind KindOf(std::uint8_t command) const;

    Clock& clock_;
    PowerLine& line_;
    NetworkScript script_;
    NetWire wire_;
    bool configured_ = false;
    std::int64_t busyUntilNs_ = 0;
    std::optional<PowerLine::Answer> coming_;  // the unit's answer still on its way
    std::optional<std::uint16_t> received_;    // waiting for its acknowledge
    std::optional<std::vector<std::uint8_t>> refusedOnce_;  // the frame whose retry is taken
};
