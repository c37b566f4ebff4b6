// What the power line's timing costs on this machine.
//
// Delay100us: the busy-wait on the real clock, called many times in a row; its actual
// length (steady clock around each call) must never be 100 us or less. Counters:
//   min_us, median_us, p99_us, max_us  the lengths seen
//   under_100us                        calls that ended too early (must be 0)
//
// ReadVersionFrame: one read-version frame (NetProbe) on the real clock, through the
// stand to the simulated controller living on the same real clock (it refuses a half bit
// under 100 us, so an acknowledged frame also proves the timing). The frame is 16 bits
// of two half bits, the NetData settle, the acknowledge and 200 waits of pause: 234
// waits, at least 23.4 ms (3.4 ms on the wire and 20 ms of pause). Counters:
//   frame_ms, wire_ms, pause_ms   the real duration, split at the acknowledge
//   excess_pct                    how much longer than the 23.4 ms minimum
//   acknowledged                  1 when the controller took the frame
//
// VirtualLinkTest: the whole power-line link test (50 requests, the attenuation after
// the twentieth) on the virtual station; wall time per run, and virtual_s, the time the
// station's waits and frames add up to.
#include "bench/BenchSupport.h"
#include "sim/controller/VirtualNetController.h"
#include "sim/power/PowerLine.h"
#include "sim/power/UnitSupply.h"
#include "sim/station/VirtualStation.h"
#include "stand/NetController.h"
#include "stand/Stand.h"
#include "station/Station.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double Us(SteadyClock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// The stand on the real clock with the simulated controller on its lines.
struct RealTimeStand {
    RealClock clock;
    VirtualStand port;
    UnitSupply supply {clock, port};
    PowerLine line {port, supply};
    VirtualNetController controller {clock, line};
    SettingsOnlyShell shell;
    StationState state;
    Stand stand {port, clock, state.FLptBase, state.FNsPerTick};
    NetController net {stand, clock, shell, state};

    RealTimeStand()
    {
        std::int64_t frequency = 0;
        clock.QueryFrequency(frequency);
        state.FNsPerTick = std::max<std::int64_t>(1, 1'000'000'000 / frequency);
        port.SetRecording(false);
        controller.Wire().SetRecording(true);
        port.AttachNetController(&controller);
        port.OpenDriver();
        stand.StandInit();
    }
};

void Delay100us(benchmark::State& state)
{
    RealTimeStand bench;
    std::vector<double> lengths;
    lengths.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        bench.stand.Delay100us();
        lengths.push_back(Us(SteadyClock::now() - start));
    }
    std::sort(lengths.begin(), lengths.end());
    const auto at = [&](double share) { return lengths[static_cast<std::size_t>(share * static_cast<double>(lengths.size() - 1))]; };
    state.counters["min_us"] = lengths.front();
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = lengths.back();
    state.counters["under_100us"] =
        static_cast<double>(std::count_if(lengths.begin(), lengths.end(), [](double us) { return us <= 100.0; }));
}
BENCHMARK(Delay100us)->Iterations(20'000)->Unit(benchmark::kMicrosecond);

void ReadVersionFrame(benchmark::State& state)
{
    RealTimeStand bench;
    double frameMs = 0;
    double pauseMs = 0;
    int acknowledged = 0;
    for (auto _ : state) {
        bench.controller.Wire().ClearFrames();
        const auto start = SteadyClock::now();
        acknowledged += bench.net.NetProbe() ? 1 : 0;
        const auto end = SteadyClock::now();
        frameMs += Us(end - start) / 1000;
        const auto frames = bench.controller.Wire().Frames();
        if (!frames.empty()) {
            // The controller saw the acknowledge at the end of the wire part; the rest is the pause.
            const double wire = static_cast<double>(frames.back().endNs - frames.back().startNs) / 1e6;
            pauseMs += Us(end - start) / 1000 - wire;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameMs / n;
    state.counters["pause_ms"] = pauseMs / n;
    state.counters["wire_ms"] = (frameMs - pauseMs) / n;
    state.counters["excess_pct"] = (frameMs / n / 23.4 - 1) * 100;
    state.counters["acknowledged"] = acknowledged / n;
}
BENCHMARK(ReadVersionFrame)->Iterations(100)->Unit(benchmark::kMillisecond);

void VirtualLinkTest(benchmark::State& state)
{
    VirtualStation sim;
    SettingsOnlyShell shell;
    Station station(shell, sim.Devices());
    station.FormCreate();
    double virtualS = 0;
    for (auto _ : state) {
        const std::int64_t start = sim.clock.NowNs();
        station.Execute(TActionId::ActTNet);
        virtualS += static_cast<double>(sim.clock.NowNs() - start) / 1e9;
    }
    state.counters["virtual_s"] = virtualS / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(sim.netController.Wire().Count().acknowledged) /
                               static_cast<double>(state.iterations());
}
BENCHMARK(VirtualLinkTest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
