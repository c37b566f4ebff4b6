// The unit's eight tests on the command channel, run one after the other on a healthy
// virtual station, as an unattended run does: wall time for the lot (their own virtual
// time is about a minute and a half), and the CPU one command exchange costs on the
// virtual clock.
#include "BenchSupport.h"
#include "sim/station/VirtualStation.h"
#include "station/Station.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr TActionId kEightTests[] = {TActionId::ActTKeyboard, TActionId::ActTIndication, TActionId::ActTSound,
                                     TActionId::ActTTrinket,  TActionId::ActTLine,       TActionId::ActTSensor,
                                     TActionId::ActTRelay,    TActionId::ActLineAdjust};

// The window's defaults: the programmer at 19200 bit/s.
struct HealthyStation {
    HealthyStation()
    {
        shell.Edit().CmBBaudRate = "19200";
        station.FormCreate();
    }
    VirtualStation sim;
    SettingsOnlyShell shell;
    Station station {shell, sim.Devices()};
};

void BM_EightTestsUnattended(benchmark::State& state)
{
    double virtualSeconds = 0;
    std::uint64_t exchanges = 0;
    for (auto _ : state) {
        HealthyStation s;
        for (TActionId action : kEightTests)
            s.station.Execute(action);
        virtualSeconds = static_cast<double>(s.sim.clock.NowNs()) / 1e9;
        exchanges = s.sim.unit.Count().exchanges;
        if (s.station.State().FErrorCount != 0)
            state.SkipWithError("a test failed on the healthy station");
    }
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["exchanges"] = static_cast<double>(exchanges);
}
BENCHMARK(BM_EightTestsUnattended)->Unit(benchmark::kMillisecond)->UseRealTime();

// One poll exchange: 20 port openings, 20 relays through the simulated programmer and unit.
void BM_PollExchangeVirtual(benchmark::State& state)
{
    HealthyStation s;
    const CpuTime before = CpuTime::Now();
    const std::int64_t virtualBefore = s.sim.clock.NowNs();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.station.Uoo().UooExchange(0x0000));
    const CpuTime spent = CpuTime::Now() - before;
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_us_per_exchange"] = (spent.user + spent.sys) * 1e6 / n;
    state.counters["virtual_ms_per_exchange"] = static_cast<double>(s.sim.clock.NowNs() - virtualBefore) / 1e6 / n;
}
BENCHMARK(BM_PollExchangeVirtual)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
