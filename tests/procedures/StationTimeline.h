#pragma once
// When the station did what, on the virtual clock that it shares with the simulated
// devices: its writes to the stand (through a port put in front of the simulated stand)
// and what it showed the operator (through a shell that notes the time of each call), in
// one record, in the order they happened. The unit keeps the times its command words
// arrived itself (VirtualUnit::Commands). A wait of the station shows as the time between
// two entries; a stand output, as the write that switched it, before or after the unit's
// words.
#include "ProcedureFixture.h"
#include "platform/StationError.h"
#include "sim/stand/VirtualStand.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct TimelineEntry {
    std::int64_t atNs;
    // "log: <line>", "info: <dialog text>", "show", "modal", "hide", "message: <text>",
    // "label: <result text>", "pump", "actions on", "actions off", or "write" for a write
    // to the stand.
    std::string what;
    // A write: the port and the register before and after it.
    std::uint16_t port = 0;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
};

class Timeline {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void Note(std::int64_t atNs, std::string what) { entries_.push_back({atNs, std::move(what)}); }
    void NoteWrite(std::int64_t atNs, std::uint16_t port, std::uint8_t before, std::uint8_t after)
    {
        entries_.push_back({atNs, "write", port, before, after});
    }
    void Clear() { entries_.clear(); }

    const std::vector<TimelineEntry>& Entries() const { return entries_; }
    const TimelineEntry& operator[](std::size_t i) const { return entries_.at(i); }

    // The first entry from `from` on that is `what`; npos when there is none.
    std::size_t Find(const std::string& what, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < entries_.size(); ++i)
            if (entries_[i].what == what)
                return i;
        return npos;
    }
    // Every entry that is `what`, in order.
    std::vector<std::size_t> FindAll(const std::string& what) const
    {
        std::vector<std::size_t> found;
        for (std::size_t i = Find(what); i != npos; i = Find(what, i + 1))
            found.push_back(i);
        return found;
    }
    std::size_t Last(const std::string& what) const
    {
        const auto all = FindAll(what);
        return all.empty() ? npos : all.back();
    }
    // The writes that switched any of the bits of `mask` at `port`.
    std::vector<std::size_t> Switchings(std::uint16_t port, std::uint8_t mask) const
    {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const TimelineEntry& e = entries_[i];
            if (e.what == "write" && e.port == port && ((e.before ^ e.after) & mask) != 0)
                found.push_back(i);
        }
        return found;
    }
    // The last write to `port` before entry `i`; npos when there is none.
    std::size_t LastWriteBefore(std::size_t i, std::uint16_t port) const
    {
        std::size_t found = npos;
        for (std::size_t k = 0; k < i && k < entries_.size(); ++k)
            if (entries_[k].what == "write" && entries_[k].port == port)
                found = k;
        return found;
    }
    // Whether the bits of `mask` at `port` were on at entry `i`, as the writes before it left them.
    bool OnAt(std::size_t i, std::uint16_t port, std::uint8_t mask) const
    {
        bool on = false;
        for (std::size_t k = 0; k < i && k < entries_.size(); ++k)
            if (entries_[k].what == "write" && entries_[k].port == port)
                on = (entries_[k].after & mask) != 0;
        return on;
    }
    // Time in ms from entry `a` to entry `b`, to the microsecond: the clock counts in ticks
    // of its counter, so a wait of whole ms reads within a tick of it.
    double MsBetween(std::size_t a, std::size_t b) const { return std::round((At(b) - At(a)) / 1e3) / 1e3; }
    std::int64_t At(std::size_t i) const { return entries_.at(i).atNs; }

private:
    std::vector<TimelineEntry> entries_;
};

// The simulated stand as the station reaches it, with every write noted. The reply line of
// the network controller can be held at a level for a while, as a disturbance on the line
// would: a controller's answer lost, or one seen where there was none.
class TimedPort final : public PortIo {
public:
    TimedPort(VirtualStand& stand, Clock& clock, Timeline& timeline) : stand_(stand), clock_(clock), timeline_(timeline)
    {
    }

    void OpenDriver() override { stand_.OpenDriver(); }
    bool ActiveHW() const override { return stand_.ActiveHW(); }
    void CloseDriver() override { stand_.CloseDriver(); }
    bool PortPresent(std::uint16_t base) const override { return stand_.PortPresent(base); }

    std::uint8_t GetPortByte(std::uint16_t port) override
    {
        std::uint8_t value = stand_.GetPortByte(port);
        if (port == stand_.Base() + 1 && clock_.NowNs() < heldUntilNs_)
            value = static_cast<std::uint8_t>(heldHigh_ ? (value | kNetReply) : (value & ~kNetReply));
        return value;
    }
    void SetPortByte(std::uint16_t port, std::uint8_t value) override
    {
        std::uint8_t before = 0xFF;
        if (port == stand_.Base())
            before = stand_.Data();
        else if (port == stand_.Base() + 2)
            before = stand_.Control();
        timeline_.NoteWrite(clock_.NowNs(), port, before, value);
        stand_.SetPortByte(port, value);
    }

    // The station reads NetReply at `high` for the next `ns`, whatever the controller does:
    // high, no answer; low, an acknowledge of whatever was sent.
    void HoldReply(bool high, std::int64_t ns)
    {
        heldHigh_ = high;
        heldUntilNs_ = clock_.NowNs() + ns;
    }

    static constexpr std::uint8_t kNetReply = 0x20;

private:
    VirtualStand& stand_;
    Clock& clock_;
    Timeline& timeline_;
    bool heldHigh_ = false;
    std::int64_t heldUntilNs_ = 0;
};

// The scripted operator, with the time of everything the station showed. It can also
// fail at one of its pump points, as anything beneath the procedures might: with an error
// of the station's own class or of another.
class TimedShell : public ScriptedShell {
public:
    void LogLine(const std::string& text) override
    {
        Note("log: " + text);
        ScriptedShell::LogLine(text);
    }
    void SetAbortInfo(const std::string& text) override
    {
        Note("info: " + text);
        ScriptedShell::SetAbortInfo(text);
    }
    void ShowAbort() override
    {
        Note("show");
        if (onShow)
            onShow();
        ScriptedShell::ShowAbort();
    }
    void HideAbort() override
    {
        Note("hide");
        ScriptedShell::HideAbort();
    }
    int ShowAbortModal() override
    {
        Note("modal");
        return ScriptedShell::ShowAbortModal();
    }
    void SetResultText(TResultLabel label, const std::string& text) override
    {
        Note("label: " + text);
        ScriptedShell::SetResultText(label, text);
    }
    int MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons) override
    {
        Note("message: " + text);
        return ScriptedShell::MessageBox(text, caption, icon, buttons);
    }
    void ProcessMessages() override
    {
        Note("pump");
        if (++pumpsSeen_ == failAtPump) {
            if (failWithStationError)
                throw StationError("Сбой в канале связи.");
            throw std::runtime_error("Сбой окна.");
        }
        ScriptedShell::ProcessMessages();
    }
    void SetActionEnabled(TActionId action, bool enabled) override
    {
        // The actions are always set all together, the first one first.
        if (static_cast<std::size_t>(action) == 0)
            Note(enabled ? "actions on" : "actions off");
        ScriptedShell::SetActionEnabled(action, enabled);
    }

    // Forgets what came before: the timeline and the pump points counted.
    void Restart()
    {
        timeline.Clear();
        pumpsSeen_ = 0;
    }

    Clock* clock = nullptr;
    Timeline timeline;
    // The pump point, counted from 1 since the last restart, that fails; 0: none.
    int failAtPump = 0;
    bool failWithStationError = false;
    // Called at every showing of the progress dialog, before it shows.
    std::function<void()> onShow;

private:
    void Note(std::string what) { timeline.Note(clock ? clock->NowNs() : 0, std::move(what)); }

    int pumpsSeen_ = 0;
};

// A station bench whose stand writes and shell calls go into one timeline.
struct TimedBench : StationBenchWith<TimedShell> {
    TimedBench()
    {
        portInFront = [this](VirtualStation& s) -> PortIo& {
            shell.clock = &s.clock;
            port = std::make_unique<TimedPort>(s.stand, s.clock, shell.timeline);
            return *port;
        };
    }
    TimedBench(const TimedBench&) = delete;
    TimedBench& operator=(const TimedBench&) = delete;

    // Builds the station and forgets what its start-up did.
    void BuildQuiet()
    {
        Build();
        shell.Restart();
    }

    const Timeline& Events() const { return shell.timeline; }

    // When the unit received `word` for the `nth` time (from 0); -1 when it never did.
    std::int64_t Arrival(std::uint16_t word, int nth = 0) const
    {
        for (const auto& c : sim->unit.Commands())
            if (c.word == word && nth-- == 0)
                return c.atNs;
        return -1;
    }
    // When the unit received its last word, polls included.
    std::int64_t LastArrival() const
    {
        const auto commands = sim->unit.Commands();
        return commands.empty() ? -1 : commands.back().atNs;
    }

    std::uint16_t DataPort() const { return sim->stand.Base(); }

    // The one switching on and the one switching off of a stand output (bits `mask` of the
    // data register), in order; a failure, and npos for both, when it was switched otherwise.
    struct OnOff {
        std::size_t on = Timeline::npos;
        std::size_t off = Timeline::npos;
    };
    OnOff SwitchedOnceEach(std::uint8_t mask) const
    {
        const auto switched = Events().Switchings(DataPort(), mask);
        EXPECT_EQ(switched.size(), 2u) << "on once, off once";
        if (switched.size() != 2 || (Events()[switched[0]].after & mask) == 0)
            return {};
        return {switched[0], switched[1]};
    }

    std::unique_ptr<TimedPort> port;
};
