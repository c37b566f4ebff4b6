// How long the test-firmware load takes: erase, fuse read, the 512-byte EEPROM read,
// the fuse write and a full 16 KB flash write, through the real serial layer to
// avrprog-sim (an ATmega16) on a pseudo-terminal at 115200 bit/s. verify:1 is the same
// load with "Проверять запись" ticked: it then reads the whole flash back and compares,
// and the difference between the two is what the check costs.
//
// Counters per load:
//   pause_s      the waits the programmer's protocol mandates (entering programming
//                mode, erase, page writes, leaving), counted on the clock
//   rest_s       everything else: the command round trips and the program's own work
//   cpu_s        the process's own CPU time (user + kernel)
//   commands     programmer commands written
#include "bench/BenchSupport.h"
#include "station/Station.h"
#include "firmware/FirmwareLoads.h"
#include "platform/SerialPortPosix.h"
#include "programmer/IntelHex.h"
#include "sim/link/SimulatorProcess.h"
#include "sim/station/VirtualStation.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A full flash image with no blank page, so every page is written.
std::string WriteFullImage(const fs::path& folder)
{
    std::vector<std::uint8_t> image(16384);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 31 + 7);
    std::vector<std::string> lines;
    BinToHex(lines, image, static_cast<int>(image.size()));
    const fs::path path = folder / "Probe20-full.hex";
    std::ofstream out(path);
    for (const std::string& line : lines)
        out << line << "\r\n";
    return path.string();
}

void BM_TestFirmwareLoad(benchmark::State& state)
{
    const bool verify = state.range(0) != 0;
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {});
    const fs::path folder = fs::temp_directory_path() / ("bench-load-" + std::to_string(getpid()));
    fs::create_directories(folder);

    PauseCountingClock clock;
    VirtualStand stand;
    VirtualBeeper beeper(clock);
    CommandCountingPorts ports;
    SettingsOnlyShell shell;
    shell.Edit().CmBCOM = "COM1";
    shell.Edit().FESetupProbe20 = WriteFullImage(folder);
    shell.Edit().VerifyWrites = verify;
    StationDevices devices{clock, stand, beeper, ports};
    devices.files.eepromBackupFolder = (folder / "backups").string();
    Station station(shell, devices);

    double pauses = 0;
    double wall = 0;
    double cpu = 0;
    std::uint64_t commands = 0;
    for (auto _ : state) {
        const std::uint64_t pausedBefore = clock.pausedMs;
        const std::uint64_t writesBefore = ports.commands;
        const CpuTime cpuBefore = CpuTime::Now();
        const auto start = std::chrono::steady_clock::now();
        try {
            ActProbe20Execute(station.Context());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const CpuTime used = CpuTime::Now() - cpuBefore;
        cpu += used.user + used.sys;
        pauses += static_cast<double>(clock.pausedMs - pausedBefore) / 1000.0;
        commands += ports.commands - writesBefore;
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["pause_s"] = pauses / n;
        state.counters["rest_s"] = (wall - pauses) / n;
        state.counters["cpu_s"] = cpu / n;
        state.counters["commands"] = static_cast<double>(commands) / n;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

BENCHMARK(BM_TestFirmwareLoad)
    ->ArgName("verify")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
