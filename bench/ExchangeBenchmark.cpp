// What a command exchange with the unit costs through the real serial layer: the
// command channel (UooChannel) on TAVRLoader, a real clock, the POSIX backend, and
// avrprog-sim with the simulated unit on its SPI relay, on a pseudo-terminal at
// 115200 bit/s. The channel opens and closes the port for every symbol, as it must
// (the settings may change between two symbols), so an exchange of 20 symbols is 20
// openings and closings and at least 20 relays.
//
// Counters per iteration (an exchange, an opening and closing, or a relay):
//   relays       'u' commands written ('u' and a byte out, one byte back)
//   opens        port openings
//   pause_ms     restart pauses of the channel (500 ms each; a clean run has none)
//   cpu_us       the process's own CPU time (user + kernel, getrusage), and its parts
//   cpu_user_us, cpu_sys_us
//   wire_us      the time the same bytes take on a real line at 115200 bit/s:
//                3 bytes of 11 bits (8N2) per relay, 286 us; a pseudo-terminal has no
//                wire time of its own, so this is worked out, not measured
//   own_share    cpu_us / wire_us: the program's own share of the wire time
//   cpu_per_exchange_us  for one opening or one relay: times the 20 symbols of a poll
// The timed exchange also splits its wall time into the port's opening and closing
// (open, line settings, close), byte traffic (write and read of the relays) and the
// rest (the channel's own logic).
#include "bench/BenchSupport.h"
#include "core/Shell.h"
#include "core/StationState.h"
#include "platform/Clock.h"
#include "platform/SerialPortPosix.h"
#include "programmer/AVRLoader.h"
#include "sim/link/SimulatorProcess.h"
#include "uoo/UooChannel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr double kBitsPerByte = 11;  // start bit, 8 data bits, 2 stop bits
constexpr double kBaudRate = 115200;
constexpr double kWireUsPerRelay = 3 * kBitsPerByte / kBaudRate * 1e6;
constexpr int kSymbolsPerExchange = 20;  // 8 + 2 marks out, 8 + 2 marks back

using SteadyClock = std::chrono::steady_clock;

double Seconds(SteadyClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}



// What the benchmark counts on the line; the wall times only when asked, as reading the
// clock around every call costs a little itself.
struct LineCount {
    std::uint64_t opens = 0;
    std::uint64_t relays = 0;
    bool timed = false;
    SteadyClock::duration link {};     // open, line settings, close
    SteadyClock::duration traffic {};  // write and read
};

class Stopwatch {
public:
    Stopwatch(const LineCount& count, SteadyClock::duration& total)
        : total_(count.timed ? &total : nullptr), start_(count.timed ? SteadyClock::now() : SteadyClock::time_point {})
    {
    }
    ~Stopwatch()
    {
        if (total_)
            *total_ += SteadyClock::now() - start_;
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    SteadyClock::duration* total_;
    SteadyClock::time_point start_;
};

// The POSIX ports, counting (and timing) what goes through them.
class CountingPorts final : public SerialPortFactory {
public:
    std::unique_ptr<SerialPort> Open(const std::string& name) override
    {
        Stopwatch watch(count, count.link);
        ++count.opens;
        auto port = real_.Open(name);
        return port ? std::make_unique<CountingPort>(std::move(port), count) : nullptr;
    }
    LineCount count;

private:
    class CountingPort final : public SerialPort {
    public:
        CountingPort(std::unique_ptr<SerialPort> inner, LineCount& count) : inner_(std::move(inner)), count_(count) {}
        ~CountingPort() override
        {
            Stopwatch watch(count_, count_.link);
            inner_.reset();
        }
        bool ApplySettings(const SerialLineSettings& s) override
        {
            Stopwatch watch(count_, count_.link);
            return inner_->ApplySettings(s);
        }
        bool SetDtr(bool active) override
        {
            Stopwatch watch(count_, count_.link);
            return inner_->SetDtr(active);
        }
        bool SetRts(bool active) override
        {
            Stopwatch watch(count_, count_.link);
            return inner_->SetRts(active);
        }
        bool ApplyTimeouts(const SerialTimeouts& t) override { return inner_->ApplyTimeouts(t); }
        bool Write(std::span<const std::uint8_t> data, std::size_t& written) override
        {
            Stopwatch watch(count_, count_.traffic);
            ++count_.relays;
            return inner_->Write(data, written);
        }
        bool Read(std::span<std::uint8_t> buffer, std::size_t& received) override
        {
            Stopwatch watch(count_, count_.traffic);
            return inner_->Read(buffer, received);
        }

    private:
        std::unique_ptr<SerialPort> inner_;
        LineCount& count_;
    };
    PosixSerialPortFactory real_;
};


struct Bench {
    Bench() : simulator(AVRPROG_SIM_PATH, {"--unit"})
    {
        loader.SetPortName("COM1");
        loader.SetChipType(ctMEGA16);
        loader.SetBaudRate(115200);
    }
    SimulatorProcess simulator;
    PauseCountingClock clock;
    CountingPorts ports;
    TAVRLoader loader {ports, clock};
    SettingsOnlyShell shell;
    StationState state;
    UooChannel channel {loader, shell, state, clock};
};

// Measures the loop's wall and CPU time and the line's counts from here on.
class Measure {
public:
    explicit Measure(Bench& bench) : bench_(bench), before_(bench.ports.count), pausedBefore_(bench.clock.pausedMs) {}

    void Report(benchmark::State& state, bool perRelayWire)
    {
        const double wall = Seconds(SteadyClock::now() - start_);
        const CpuTime cpu = CpuTime::Now() - cpu_;
        const LineCount& now = bench_.ports.count;
        const double iterations = static_cast<double>(state.iterations());
        const double relays = static_cast<double>(now.relays - before_.relays) / iterations;
        const double perIteration = 1e6 / iterations;
        state.counters["relays"] = relays;
        state.counters["opens"] = static_cast<double>(now.opens - before_.opens) / iterations;
        state.counters["pause_ms"] = static_cast<double>(bench_.clock.pausedMs - pausedBefore_) / iterations;
        state.counters["cpu_us"] = (cpu.user + cpu.sys) * perIteration;
        state.counters["cpu_user_us"] = cpu.user * perIteration;
        state.counters["cpu_sys_us"] = cpu.sys * perIteration;
        if (perRelayWire) {
            const double wire = relays * kWireUsPerRelay;
            state.counters["wire_us"] = wire;
            state.counters["own_share"] = wire > 0 ? (cpu.user + cpu.sys) * perIteration / wire : 0;
        }
        if (now.timed) {
            const double link = Seconds(now.link - before_.link) * perIteration;
            const double traffic = Seconds(now.traffic - before_.traffic) * perIteration;
            state.counters["link_us"] = link;
            state.counters["traffic_us"] = traffic;
            state.counters["rest_us"] = wall * perIteration - link - traffic;
        }
    }

private:
    Bench& bench_;
    LineCount before_;
    std::uint64_t pausedBefore_;
    CpuTime cpu_ = CpuTime::Now();
    SteadyClock::time_point start_ = SteadyClock::now();
};

void Exchanges(benchmark::State& state, bool timed)
{
    Bench bench;
    bench.ports.count.timed = timed;
    bench.channel.UooExchange(kUooPoll);  // one before the clock runs, so nothing is cold
    Measure measure(bench);
    for (auto _ : state) {
        // A unit that has run nothing answers the poll with 0000.
        if (bench.channel.UooExchange(kUooPoll) != 0)
            state.SkipWithError("the unit answered the poll with a status");
    }
    measure.Report(state, true);
}

// Polls back to back, the port opened and closed for every symbol.
void BM_PollExchange(benchmark::State& state)
{
    Exchanges(state, false);
}
BENCHMARK(BM_PollExchange)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with the wall time of every port call taken, to show where it goes.
void BM_PollExchangeTimed(benchmark::State& state)
{
    Exchanges(state, true);
}
BENCHMARK(BM_PollExchangeTimed)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The port's opening (with the line settings) and closing alone, as every symbol does it.
void BM_PortOpenClose(benchmark::State& state)
{
    Bench bench;
    Measure measure(bench);
    for (auto _ : state) {
        bench.loader.SetActive(true);
        bench.loader.SetActive(false);
    }
    measure.Report(state, false);
    state.counters["cpu_per_exchange_us"] = kSymbolsPerExchange * state.counters["cpu_us"].value;
}
BENCHMARK(BM_PortOpenClose)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One relay with the link held open, walking through the bytes of a poll so that the
// unit stays in step: the byte traffic of an exchange without the openings.
void BM_RelayHeldOpen(benchmark::State& state)
{
    static constexpr std::array<std::uint8_t, kSymbolsPerExchange> kPollBytes {
        0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA,
        0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA,
    };
    Bench bench;
    bench.loader.SetActive(true);
    std::size_t next = 0;
    Measure measure(bench);
    for (auto _ : state) {
        const std::uint8_t sent = kPollBytes[next];
        const std::uint8_t reply = bench.loader.SPI(sent);
        if ((reply & 0x3C) != 0x28)
            state.SkipWithError("the unit gave no valid symbol");
        next = (next + 1) % kPollBytes.size();
    }
    measure.Report(state, true);
    state.counters["cpu_per_exchange_us"] = kSymbolsPerExchange * state.counters["cpu_us"].value;
}
BENCHMARK(BM_RelayHeldOpen)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
