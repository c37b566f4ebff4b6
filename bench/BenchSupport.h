#pragma once
// Pieces the benchmarks share: the process's CPU time, a real clock that counts the
// program's pauses, the POSIX ports counting the commands written, and an operator's
// side that only holds the settings.
#include "core/Shell.h"
#include "platform/Clock.h"
#include "platform/SerialPortPosix.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <sys/resource.h>

// The process's CPU time so far, split into user and kernel, in seconds.
struct CpuTime {
    double user = 0;
    double sys = 0;
    static CpuTime Now()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
        return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
    }
    CpuTime operator-(const CpuTime& other) const { return {user - other.user, sys - other.sys}; }
};

// A clock (the real one, or the one given) keeping count of the program's pauses (the
// channel's restarts, the programmer's own waits).
class PauseCountingClock final : public Clock {
public:
    PauseCountingClock() : inner_(real_) {}
    explicit PauseCountingClock(Clock& inner) : inner_(inner) {}
    bool QueryFrequency(std::int64_t& ticksPerSecond) override { return inner_.QueryFrequency(ticksPerSecond); }
    std::int64_t QueryCounter() override { return inner_.QueryCounter(); }
    void Sleep(std::uint32_t milliseconds) override
    {
        pausedMs += milliseconds;
        inner_.Sleep(milliseconds);
    }
    std::int64_t NowNs() override { return inner_.NowNs(); }
    std::uint64_t pausedMs = 0;

private:
    RealClock real_;
    Clock& inner_;
};

// The operator's side as far as the station's logic needs it on a bench: the settings.
class SettingsOnlyShell final : public Shell {
public:
    SettingsOnlyShell()
    {
        settings_.CmBCOM = "COM1";
        settings_.CmBBaudRate = "115200";
    }
    StationSettings Settings() const override { return settings_; }

    void LogLine(const std::string&) override {}
    void SetResultText(TResultLabel, const std::string&) override {}
    std::string ResultText(TResultLabel) const override { return {}; }
    void SetAbortCaption(const std::string&) override {}
    void SetAbortInfo(const std::string&) override {}
    void SetAbortOkEnabled(bool) override {}
    bool AbortOkEnabled() const override { return false; }
    void SetAbortOkCaption(const std::string&) override {}
    void ShowAbort() override {}
    void HideAbort() override {}
    int ShowAbortModal() override { return mrOk; }
    void SetMetodText(const std::string&) override {}
    int ShowMetodModal() override { return mrOk; }
    int MessageBox(const std::string&, const std::string&, TMsgIcon, TMsgButtons) override { return mrOk; }
    void ProcessMessages() override
    {
        if (onPump)
            onPump();
    }
    void SetActionEnabled(TActionId, bool) override {}
    bool ActionEnabled(TActionId) const override { return true; }
    void SetProgressVisible(bool) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void SetLptText(const std::string&) override {}
    void ShowSetupModal() override {}
    void CloseMainWindow() override {}
    void Terminate() override {}
    std::optional<std::string> AskUnitNumber() override { return std::string(); }
    TSettingsChoice AskWhichSettings(const std::string&, const std::vector<std::string>&) override
    {
        return TSettingsAnswer::Cancel;
    }

    StationSettings& Edit() { return settings_; }
    // Called at every pump of messages: a benchmark's look at the station while it works.
    std::function<void()> onPump;

private:
    StationSettings settings_;
};

// The POSIX ports, keeping count of the commands written.
class CommandCountingPorts final : public SerialPortFactory {
public:
    std::unique_ptr<SerialPort> Open(const std::string& name) override
    {
        auto port = real_.Open(name);
        return port ? std::make_unique<CountingPort>(std::move(port), commands) : nullptr;
    }
    std::uint64_t commands = 0;

private:
    class CountingPort final : public SerialPort {
    public:
        CountingPort(std::unique_ptr<SerialPort> inner, std::uint64_t& count) : inner_(std::move(inner)), count_(count) {}
        bool ApplySettings(const SerialLineSettings& s) override { return inner_->ApplySettings(s); }
        bool SetDtr(bool active) override { return inner_->SetDtr(active); }
        bool SetRts(bool active) override { return inner_->SetRts(active); }
        bool ApplyTimeouts(const SerialTimeouts& t) override { return inner_->ApplyTimeouts(t); }
        bool Write(std::span<const std::uint8_t> data, std::size_t& written) override
        {
            ++count_;
            return inner_->Write(data, written);
        }
        bool Read(std::span<std::uint8_t> buffer, std::size_t& received) override { return inner_->Read(buffer, received); }

    private:
        std::unique_ptr<SerialPort> inner_;
        std::uint64_t& count_;
    };
    PosixSerialPortFactory real_;
};
