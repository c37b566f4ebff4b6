// A whole unit on the virtual station, as an unattended run does it: the test-firmware
// load, check-all with every test passing, the working-firmware load, with the day's log
// and the verdict journal written. Wall time of the lot (its own virtual time is a few
// minutes) and the process's peak resident memory. BM_WholeUnitViewed does the same with a
// look at the devices (ViewOf) at every pump of messages, the most a training stand's
// panel could ask.
#include "BenchSupport.h"
#include "sim/station/StationView.h"
#include "sim/station/VirtualStation.h"
#include "station/Station.h"

#include <benchmark/benchmark.h>

#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void WholeUnit(benchmark::State& state, bool viewed)
{
    const std::filesystem::path records =
        std::filesystem::temp_directory_path() / ("testpn420-bench-" + std::to_string(::getpid()));
    double virtualSeconds = 0;
    std::uint64_t views = 0;
    for (auto _ : state) {
        VirtualStation sim;
        sim.files.recordsFolder = records.string();
        sim.files.eepromBackupFolder = (records / "eeprom").string();
        SettingsOnlyShell shell;
        shell.Edit().RbRev6 = true;  // the power-supply test needs the unit's revision
        if (viewed)
            shell.onPump = [&sim, &views] {
                StationView view = ViewOf(sim);
                benchmark::DoNotOptimize(view);
                ++views;
            };
        Station station(shell, sim.Devices());
        station.FormCreate();
        for (TActionId action : {TActionId::ActProbe20, TActionId::ActTAll, TActionId::ActPN420})
            station.Execute(action);
        virtualSeconds = static_cast<double>(sim.clock.NowNs()) / 1e9;
        if (station.State().FErrorCount != 0)
            state.SkipWithError("a test failed on the healthy station");
    }
    std::filesystem::remove_all(records);
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (viewed)
        state.counters["views_per_unit"] = static_cast<double>(views) / static_cast<double>(state.iterations());
}

void BM_WholeUnit(benchmark::State& state)
{
    WholeUnit(state, false);
}
BENCHMARK(BM_WholeUnit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_WholeUnitViewed(benchmark::State& state)
{
    WholeUnit(state, true);
}
BENCHMARK(BM_WholeUnitViewed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
