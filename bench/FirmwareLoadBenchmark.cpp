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
//
// A pseudo-terminal moves bytes at no rate at all, so BM_TestFirmwareLoadVirtual runs the
// same load on the virtual station, whose line takes every byte's wire time at the rate
// the port is set to (115200 bit/s, 11 bits a byte at 8N2), on the virtual clock. adapter:0
// is a port on the board (the wire time alone), adapter:1 the virtual station as it comes,
// with the programmer behind a USB adapter (1 ms per opening, 1 ms before every reply).
// Its counters per load, in the station's time:
//   station_s    the whole load on the virtual clock
//   pause_s      the programmer's pauses, as above
//   line_s       station_s less pause_s: the time the line takes
//   wire_s       the wire time of the bytes that went both ways, worked out from their count
//   commands, bytes
#include "bench/BenchSupport.h"
#include "station/Station.h"
#include "firmware/FirmwareLoads.h"
#include "platform/SerialPortPosix.h"
#include "programmer/IntelHex.h"
#include "sim/clock/VirtualClock.h"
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

// Ports that count the commands written and the bytes that go each way.
class TrafficCountingPorts final : public SerialPortFactory {
public:
    explicit TrafficCountingPorts(SerialPortFactory& inner) : inner_(inner) {}
    std::unique_ptr<SerialPort> Open(const std::string& name) override
    {
        auto port = inner_.Open(name);
        return port ? std::make_unique<CountingPort>(std::move(port), *this) : nullptr;
    }
    std::uint64_t commands = 0;
    std::uint64_t bytes = 0;

private:
    class CountingPort final : public SerialPort {
    public:
        CountingPort(std::unique_ptr<SerialPort> inner, TrafficCountingPorts& counts)
            : inner_(std::move(inner)), counts_(counts)
        {
        }
        bool ApplySettings(const SerialLineSettings& s) override { return inner_->ApplySettings(s); }
        bool SetDtr(bool active) override { return inner_->SetDtr(active); }
        bool SetRts(bool active) override { return inner_->SetRts(active); }
        bool ApplyTimeouts(const SerialTimeouts& t) override { return inner_->ApplyTimeouts(t); }
        bool Write(std::span<const std::uint8_t> data, std::size_t& written) override
        {
            ++counts_.commands;
            const bool done = inner_->Write(data, written);
            counts_.bytes += written;
            return done;
        }
        bool Read(std::span<std::uint8_t> buffer, std::size_t& received) override
        {
            const bool done = inner_->Read(buffer, received);
            counts_.bytes += received;
            return done;
        }

    private:
        std::unique_ptr<SerialPort> inner_;
        TrafficCountingPorts& counts_;
    };
    SerialPortFactory& inner_;
};

void BM_TestFirmwareLoadVirtual(benchmark::State& state)
{
    constexpr std::uint32_t kRate = 115200;
    constexpr double kBitsPerByte = 11;  // start bit, 8 data bits, 2 stop bits
    const bool verify = state.range(0) != 0;
    const bool adapter = state.range(1) != 0;
    const fs::path folder = fs::temp_directory_path() / ("bench-load-virtual-" + std::to_string(getpid()));
    fs::create_directories(folder);

    VirtualStation sim;
    if (!adapter)
        sim.ports.SetAdapterDelays(0, 0);
    PauseCountingClock clock(sim.clock);
    TrafficCountingPorts ports(sim.ports);
    SettingsOnlyShell shell;
    shell.Edit().CmBCOM = "COM1";
    shell.Edit().CmBBaudRate = std::to_string(kRate);
    shell.Edit().FESetupProbe20 = WriteFullImage(folder);
    shell.Edit().VerifyWrites = verify;
    StationDevices devices{clock, sim.stand, sim.beeper, ports};
    devices.files.eepromBackupFolder = (folder / "backups").string();
    devices.wallClock = &sim.wallClock;
    Station station(shell, devices);
    station.AVRLoader().SetBaudRate(static_cast<int>(kRate));

    double stationSeconds = 0;
    double pauses = 0;
    std::uint64_t commands = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const std::int64_t startNs = sim.clock.NowNs();
        const std::uint64_t pausedBefore = clock.pausedMs;
        const std::uint64_t commandsBefore = ports.commands;
        const std::uint64_t bytesBefore = ports.bytes;
        try {
            ActProbe20Execute(station.Context());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        stationSeconds += static_cast<double>(sim.clock.NowNs() - startNs) / 1e9;
        pauses += static_cast<double>(clock.pausedMs - pausedBefore) / 1000.0;
        commands += ports.commands - commandsBefore;
        bytes += ports.bytes - bytesBefore;
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["station_s"] = stationSeconds / n;
        state.counters["pause_s"] = pauses / n;
        state.counters["line_s"] = (stationSeconds - pauses) / n;
        state.counters["wire_s"] = static_cast<double>(bytes) * kBitsPerByte / kRate / n;
        state.counters["commands"] = static_cast<double>(commands) / n;
        state.counters["bytes"] = static_cast<double>(bytes) / n;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

BENCHMARK(BM_TestFirmwareLoadVirtual)
    ->ArgNames({"verify", "adapter"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
