/*
 * Plays the controller's part behind the wire: NetWire is given the line levels, and calls back
 * through the NetFrames methods for a command's parameters, its reply and its effect. A
 * transmitted word goes to PowerLine, whose answer waits in coming_ until its time and then in
 * received_ until the station acknowledges it. Nothing runs on a timer; Advance and the comparison
 * with busyUntilNs_ bring the state up to date when a frame asks for it. The script can hold back
 * acknowledges, and a refused frame has no effect.
 */
#include "VirtualNetController.h"

namespace {

// The total counts the command byte, its parameters and the reply bytes. Receive is 1 + 0 + 3 = 4,
// hence command 44; transmit is 1 + 3 + 0 = 4, hence D4.
struct Operation {
    std::uint8_t code;  // high nibble of the command byte
    NetFrameKind kind;
    int parameters;
    std::size_t total;  // the length the station must give in the low nibble
};

constexpr Operation kOperations[] = {
    {0x1, NetFrameKind::Version, 0, 2},    {0x2, NetFrameKind::Status, 0, 2},
    {0x4, NetFrameKind::Receive, 0, 4},    {0x9, NetFrameKind::Reset, 0, 1},
    {0xB, NetFrameKind::Configuration, 2, 3}, {0xC, NetFrameKind::Acknowledge, 1, 2},
    {0xD, NetFrameKind::Transmit, 3, 4},
};

// Looks at the high nibble alone, so a command with a wrong length still finds its entry;
// ParametersOf checks the low nibble. Null means an unknown code.
const Operation* Find(std::uint8_t command)
{
    for (const Operation& op : kOperations)
        if (op.code == command >> 4)
            return &op;
    return nullptr;
}

}  // namespace

// The wire receives this object while the members declared after wire_ are not yet initialised, so
// its constructor must not call back into the frame methods.
VirtualNetController::VirtualNetController(Clock& clock, PowerLine& line, const NetworkScript& script)
    : clock_(clock), line_(line), script_(script), wire_(clock, *this)
{
}

void VirtualNetController::LinesChanged(std::uint8_t data, std::uint8_t control)
{
    wire_.LinesChanged((data & 0x01) != 0, (control & 0x01) != 0);
}

NetFrameKind VirtualNetController::KindOf(std::uint8_t command) const
{
    const Operation* op = Find(command);
    return op ? op->kind : NetFrameKind::Any;
}

// Has to run before received_ is read or cleared, or an answer already due would go unnoticed. An
// untaken word is overwritten.
void VirtualNetController::Advance()
{
    if (coming_ && clock_.NowNs() >= coming_->atNs) {
        received_ = coming_->word;
        coming_.reset();
    }
}

std::uint8_t VirtualNetController::StatusByte()
{
    Advance();
    std::uint8_t status = 0;
    if (clock_.NowNs() < busyUntilNs_)
        status |= kTxBusy;
    if (received_)
        status |= kRxReady;
    return status;
}

bool VirtualNetController::Answers()
{
    return !script_.silent && line_.UnitPowered();
}

// Gives -1 for an unknown code or a length that does not fit: 13 has the code of the version
// command, but 3 is not its total of 2.
int VirtualNetController::ParametersOf(std::uint8_t command)
{
    const Operation* op = Find(command);
    if (!op || (command & 0x0F) != op->total)
        return -1;
    return op->parameters;
}

std::vector<std::uint8_t> VirtualNetController::Reply(const std::vector<std::uint8_t>& sent, std::size_t)
{
    switch (KindOf(sent[0])) {
    case NetFrameKind::Version:
        return {script_.version};
    case NetFrameKind::Status:
        return {StatusByte()};
    case NetFrameKind::Receive: {
        Advance();
        if (!received_)
            return {0, 0, 0};
        // Low byte first: the word 8100 goes out as 00 81 after the length. Reading leaves the
        // word in place, so it can be read again until acknowledged.
        return {script_.receivedLength, static_cast<std::uint8_t>(*received_ & 0xFF),
                static_cast<std::uint8_t>(*received_ >> 8)};
    }
    default:
        return {};
    }
}

std::int64_t VirtualNetController::BusyAfterNs(const std::vector<std::uint8_t>& sent)
{
    return KindOf(sent[0]) == NetFrameKind::Reset ? kResetNs : 0;
}

// With noAcknowledgeOnce the same frame sent three times in a row is refused, taken and refused
// again, because the remembered bytes are dropped on every call. The comparison must come before
// that reset.
bool VirtualNetController::RefusedByScript(NetFrameKind kind, const std::vector<std::uint8_t>& sent)
{
    // The second attempt is the next frame carried this far with the same bytes; any other
    // frame in between makes the controller forget the one it refused.
    const bool secondAttempt = refusedOnce_ == sent;
    refusedOnce_.reset();
    if (!script_.noAcknowledge || (*script_.noAcknowledge != NetFrameKind::Any && *script_.noAcknowledge != kind))
        return false;
    if (!script_.noAcknowledgeOnce)
        return true;
    if (secondAttempt)
        return false;
    refusedOnce_ = sent;
    return true;
}

bool VirtualNetController::Complete(const std::vector<std::uint8_t>& sent)
{
    const NetFrameKind kind = KindOf(sent[0]);
    if (RefusedByScript(kind, sent))
        return false;
    const std::int64_t now = clock_.NowNs();
    switch (kind) {
    case NetFrameKind::Reset:
        configured_ = false;
        busyUntilNs_ = 0;
        coming_.reset();
        received_.reset();
        line_.ControllerReset();
        return true;
    case NetFrameKind::Configuration:
        // Wrong bytes also undo an earlier configuration, so transmits are refused again.
        configured_ = sent[1] == 0x71 && sent[2] == 0x05;
        return configured_;
    case NetFrameKind::Acknowledge:
        if (sent[1] != 0x00)
            return false;
        // An answer already due is taken by this acknowledge too; otherwise it would turn up as a
        // new word at the next Advance.
        Advance();
        received_.reset();
        return true;
    case NetFrameKind::Transmit: {
        if (!configured_ || sent[1] != 0x6F)
            return false;
        // A word handed over while another goes out waits its turn.
        const std::int64_t start = busyUntilNs_ > now ? busyUntilNs_ : now;
        // Two words handed over at 0 and 5 ms go out by 20 and 40 ms. The power line gets this end
        // time, not the moment of the frame.
        busyUntilNs_ = start + kTransmitNs;
        const auto word = static_cast<std::uint16_t>(sent[2] | (sent[3] << 8));
        // A new answer replaces one still on its way; when none comes, the earlier one still
        // arrives.
        if (const auto answer = line_.Carry(word, busyUntilNs_))
            coming_ = answer;
        return true;
    }
    default:
        return true;
    }
}
