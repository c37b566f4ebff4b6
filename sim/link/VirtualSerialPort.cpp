/*
 * Simulates serial ports in virtual time. Open finds a named Line and wraps it in a
 * VirtualSerialPort; the Line is shared with the factory, so settings, control lines and counters
 * can be queried after the port is closed. Write works out when each byte arrives, passes it to
 * the device straight away and queues the replies with the time they become readable. Read then
 * moves the clock forward to those times or to its timeout, so no real waiting takes place.
 */
#include "VirtualSerialPort.h"

#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <limits>
#include <utility>

// Everything known about one port name. It outlives the single openings, and an open port sees a
// change of device or of vanished at once.
struct VirtualSerialPortFactory::Line {
    SerialDevice* device = nullptr;
    // 0 means the device understands any rate.
    std::uint32_t deviceBaudRate = 0;
    bool vanished = false;
    bool open = false;
    int opens = 0;
    SerialLineSettings settings;
    SerialTimeouts timeouts;
    bool dtr = false;
    bool rts = false;
    struct Byte {
        std::uint8_t value;
        std::int64_t readyNs;  // when its stop bit has arrived
    };
    std::deque<Byte> input;
    std::int64_t transmitFreeNs = 0;  // the station's transmitter is busy until then
    std::int64_t receiveFreeNs = 0;   // the device's transmitter is busy until then
    std::int64_t turnaroundNs = 0;    // from a byte's arrival to its reply's first bit
};

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// The simulated line fails with the codes the system's own ports give.
bool Fail(int errnoValue)
{
    SetLastSystemError(SystemErrorFromErrno(errnoValue));
    return false;
}

// Start bit, data bits, optional parity bit and stop bits. At 9600 baud with 8 data bits, no
// parity and 1 stop bit that is 10 bits, or 1041666 ns. The lower bound of 1 avoids a division by
// zero for a line with no rate set.
std::int64_t ByteTimeNs(const SerialLineSettings& settings)
{
    const std::int64_t bits = 1 + settings.DataBits + (settings.Parity == SerialParity::None ? 0 : 1) + settings.StopBits;
    return bits * 1'000'000'000 / std::max<std::uint32_t>(settings.BaudRate, 1);
}

class VirtualSerialPort final : public SerialPort {
public:
    VirtualSerialPort(std::shared_ptr<VirtualSerialPortFactory::Line> line, VirtualClock& clock)
        : line_(std::move(line)), clock_(clock)
    {
    }

    // Frees the name for the next Open; replies that were not read are lost.
    ~VirtualSerialPort() override
    {
        line_->open = false;
        line_->input.clear();
    }

    bool ApplySettings(const SerialLineSettings& settings) override
    {
        if (line_->vanished)
            return Fail(EIO);
        const bool framingKnown = settings.DataBits >= 5 && settings.DataBits <= 8
            && (settings.StopBits == 1 || settings.StopBits == 2);
        // Refused settings leave the previous ones in force.
        if (settings.BaudRate == 0 || !framingKnown)
            return Fail(EINVAL);
        line_->settings = settings;
        return true;
    }

    bool SetDtr(bool active) override { return SetLine(line_->dtr, active); }
    bool SetRts(bool active) override { return SetLine(line_->rts, active); }

    bool ApplyTimeouts(const SerialTimeouts& timeouts) override
    {
        if (line_->vanished)
            return Fail(EIO);
        line_->timeouts = timeouts;
        return true;
    }

    // Returns without moving the clock, as if the bytes went into a transmit buffer. Two bytes
    // written at time 0 with 1041666 ns each arrive at 1041666 and 2083332; a later write queues
    // behind them through transmitFreeNs.
    bool Write(std::span<const std::uint8_t> data, std::size_t& written) override
    {
        written = 0;
        if (line_->vanished)
            return Fail(EIO);
        VirtualSerialPortFactory::Line& line = *line_;
        const std::int64_t byteNs = ByteTimeNs(line.settings);
        // At a wrong rate the bytes still take up line time and count as written, but the device
        // gets none of them.
        const bool understood = line.deviceBaudRate == 0 || line.deviceBaudRate == line.settings.BaudRate;
        std::vector<std::uint8_t> reply;
        for (const std::uint8_t byte : data) {
            const std::int64_t arrival = std::max(clock_.NowNs(), line.transmitFreeNs) + byteNs;
            line.transmitFreeNs = arrival;
            ++written;
            if (!line.device || !understood)
                continue;
            reply.clear();
            line.device->Receive(byte, arrival, reply);
            for (const std::uint8_t answer : reply) {
                // The reply starts after the turnaround or once the device's previous byte is out,
                // whichever is later. With no turnaround, a byte arriving at 1041666 ns and
                // answered by two bytes makes them readable at 2083332 and 3124998. The queue
                // therefore stays in order of time, and Read need look only at its front.
                const std::int64_t ready = std::max(arrival + line.turnaroundNs, line.receiveFreeNs) + byteNs;
                line.receiveFreeNs = ready;
                line.input.push_back({answer, ready});
            }
        }
        return true;
    }

    // Ends when the buffer is full or a time limit passes, and a timeout is a success with the
    // bytes received so far, possibly none. The total limit grows with the buffer: 50 ms constant
    // and 2 ms per byte give 70 ms for 10 bytes.
    bool Read(std::span<std::uint8_t> buffer, std::size_t& received) override
    {
        received = 0;
        if (line_->vanished)
            return Fail(EIO);
        VirtualSerialPortFactory::Line& line = *line_;
        const SerialTimeouts& t = line.timeouts;
        // With both values zero there is no total limit, and only the interval between bytes can
        // end the read.
        const bool totalBounded = t.ReadConstantMs != 0 || t.ReadPerByteMs != 0;
        const std::int64_t deadline = clock_.NowNs()
            + (t.ReadConstantMs + std::int64_t {t.ReadPerByteMs} * static_cast<std::int64_t>(buffer.size())) * kNsPerMs;
        std::int64_t lastByteNs = 0;
        while (received < buffer.size()) {
            // The moment this read gives up waiting for the next byte.
            std::int64_t limit = totalBounded ? deadline : kNever;
            // The interval counts from the last byte, so it cannot cut short the wait for the
            // first one.
            if (received > 0 && t.ReadIntervalMs != 0)
                limit = std::min(limit, lastByteNs + std::int64_t {t.ReadIntervalMs} * kNsPerMs);
            // A byte due after the limit stays queued for the next read.
            if (line.input.empty() || line.input.front().readyNs > limit) {
                if (limit == kNever)
                    return Fail(EIO);  // would wait forever: nothing will ever come
                AdvanceTo(limit);
                return true;
            }
            AdvanceTo(line.input.front().readyNs);
            buffer[received++] = line.input.front().value;
            line.input.pop_front();
            // Taken from the clock, not from readyNs: a byte may have lain in the queue for long,
            // and an interval counted from its arrival could already be over.
            lastByteNs = clock_.NowNs();
        }
        return true;
    }

private:
    bool SetLine(bool& state, bool active)
    {
        if (line_->vanished)
            return Fail(EIO);
        state = active;
        return true;
    }

    // Virtual time must not run backwards, so a moment already past changes nothing.
    void AdvanceTo(std::int64_t ns)
    {
        const std::int64_t now = clock_.NowNs();
        if (ns > now)
            clock_.AdvanceNs(ns - now);
    }

    std::shared_ptr<VirtualSerialPortFactory::Line> line_;
    VirtualClock& clock_;
};

}  // namespace

VirtualSerialPortFactory::VirtualSerialPortFactory(VirtualClock& clock) : clock_(clock) {}

VirtualSerialPortFactory::~VirtualSerialPortFactory() = default;

// Attaching to a known name swaps the device and keeps the rest of the line, even while it is
// open. The line holds a plain pointer, so the device must outlive its use here.
void VirtualSerialPortFactory::Attach(const std::string& name, SerialDevice& device, std::uint32_t deviceBaudRate)
{
    auto& line = lines_[name];
    if (!line)
        line = std::make_shared<Line>();
    line->device = &device;
    line->deviceBaudRate = deviceBaudRate;
}

// Open ports then fail with EIO and new openings with ENOENT, until it is set back. A name first
// mentioned here gets a line without a device, which swallows what is written.
void VirtualSerialPortFactory::SetVanished(const std::string& name, bool vanished)
{
    auto& line = lines_[name];
    if (!line)
        line = std::make_shared<Line>();
    line->vanished = vanished;
}

// One port at a time may hold a line. Settings and timeouts carry over from the previous opening,
// whereas input, DTR and RTS start afresh; failed attempts do not count in opens.
std::unique_ptr<SerialPort> VirtualSerialPortFactory::Open(const std::string& name)
{
    const auto found = lines_.find(name);
    if (found == lines_.end() || found->second->vanished) {
        SetLastSystemError(SystemErrorFromErrno(ENOENT));
        return nullptr;
    }
    Line& line = *found->second;
    if (line.open) {
        SetLastSystemError(SystemErrorFromErrno(EBUSY));
        return nullptr;
    }
    line.open = true;
    ++line.opens;
    // Copied at opening, so a later change of the factory's value does not reach a port already
    // open.
    line.turnaroundNs = turnaroundNs_;
    if (openingNs_ > 0)
        clock_.AdvanceNs(openingNs_);
    line.input.clear();
    line.dtr = line.rts = false;
    return std::make_unique<VirtualSerialPort>(found->second, clock_);
}

// Searches without creating an entry, unlike the lookup in Attach, so asking about an unknown name
// leaves no line behind. The queries below turn null into false, zero or default values.
VirtualSerialPortFactory::Line* VirtualSerialPortFactory::Find(const std::string& name) const
{
    const auto found = lines_.find(name);
    return found == lines_.end() ? nullptr : found->second.get();
}

bool VirtualSerialPortFactory::IsOpen(const std::string& name) const
{
    const Line* line = Find(name);
    return line && line->open;
}

bool VirtualSerialPortFactory::IsVanished(const std::string& name) const
{
    const Line* line = Find(name);
    return line && line->vanished;
}

int VirtualSerialPortFactory::OpenCount(const std::string& name) const
{
    const Line* line = Find(name);
    return line ? line->opens : 0;
}

SerialLineSettings VirtualSerialPortFactory::LastSettings(const std::string& name) const
{
    const Line* line = Find(name);
    return line ? line->settings : SerialLineSettings {};
}

SerialTimeouts VirtualSerialPortFactory::LastTimeouts(const std::string& name) const
{
    const Line* line = Find(name);
    return line ? line->timeouts : SerialTimeouts {};
}

bool VirtualSerialPortFactory::Dtr(const std::string& name) const
{
    const Line* line = Find(name);
    return line && line->dtr;
}

bool VirtualSerialPortFactory::Rts(const std::string& name) const
{
    const Line* line = Find(name);
    return line && line->rts;
}
