// A whole unit on the virtual station, as an unattended run does it: the test-firmware
// load, check-all with every test passing, the working-firmware load, with the day's log
// and the verdict journal written. Wall time of the lot (its own virtual time is a few
// minutes) and the process's peak resident memory.
#include "BenchSupport.h"
#include "sim/station/VirtualStation.h"
#include "station/Station.h"

#include <benchmark/benchmark.h>

#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void BM_WholeUnit(benchmark::State& state)
{
    const std::filesystem::path records =
        std::filesystem::temp_directory_path() / ("testpn420-bench-" + std::to_string(::getpid()));
    double virtualSeconds = 0;
    for (auto _ : state) {
        VirtualStation sim;
        sim.files.recordsFolder = records.string();
        sim.files.eepromBackupFolder = (records / "eeprom").string();
        SettingsOnlyShell shell;
        shell.Edit().RbRev6 = true;  // the power-supply test needs the unit's revision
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
}
BENCHMARK(BM_WholeUnit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
