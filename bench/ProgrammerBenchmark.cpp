// What a programmer command costs through the real serial layer: TAVRLoader on a
// real clock, the POSIX backend, and avrprog-sim on a pseudo-terminal at 115200 bit/s.
//
// Counters per iteration:
//   commands      command round trips sent
//   pause_ms      the pauses the protocol prescribes (500 ms on 'P' and 'B' and 'L',
//                 30 ms per page, 200 ms after 'e')
//   rtt_us        (wall time - pauses) / commands: one round trip as the program sees it
//   outside_pause share of the wall time not spent in the programmer's own pauses
// Google Benchmark's CPU time is this thread's own cost; divided by commands it is the
// program's cost per round trip, to be held against the wire time of a command at
// 115200 bit/s (3 bytes of 11 bits: 286 us).
#include "bench/BenchSupport.h"
#include "platform/Clock.h"
#include "platform/SerialPortPosix.h"
#include "programmer/AVRLoader.h"
#include "sim/link/SimulatorProcess.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>

namespace {

struct Bench {
    Bench() : simulator(AVRPROG_SIM_PATH, {})
    {
        loader.SetPortName("COM1");
        loader.SetChipType(ctMEGA16);
        loader.SetBaudRate(115200);
        loader.SetIgnoreSignature(true);
        loader.SetActive(true);
    }
    SimulatorProcess simulator;
    PauseCountingClock clock;
    CommandCountingPorts ports;
    TAVRLoader loader {ports, clock};
};

void Report(benchmark::State& state, const Bench& bench, double wallSeconds)
{
    const double iterations = static_cast<double>(state.iterations());
    const double commands = static_cast<double>(bench.ports.commands) / iterations;
    const double pauseSeconds = static_cast<double>(bench.clock.pausedMs) / 1e3 / iterations;
    const double wall = wallSeconds / iterations;
    state.counters["commands"] = commands;
    state.counters["pause_ms"] = pauseSeconds * 1e3;
    state.counters["rtt_us"] = commands > 0 ? (wall - pauseSeconds) / commands * 1e6 : 0;
    state.counters["outside_pause"] = wall > 0 ? (wall - pauseSeconds) / wall : 0;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_SpiRoundTrip(benchmark::State& state)
{
    Bench bench;
    std::uint8_t value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.loader.SPI(value++));
    Report(state, bench, Seconds(std::chrono::steady_clock::now() - start));
}
BENCHMARK(BM_SpiRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The flash byte command alone, back to back in programming mode: the round trip of
// the command that makes up almost all of a flash load.
void BM_LoadFlashByteRoundTrip(benchmark::State& state)
{
    Bench bench;
    bench.loader.SetProgramming(true);
    const std::uint64_t before = bench.ports.commands;
    const std::uint64_t pausedBefore = bench.clock.pausedMs;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::array<std::uint8_t, 2> buffer {'c', 0x5A};
        if (!bench.loader.ExecuteCmd(buffer, 2, 1, 0) || buffer[0] != TAVRLoader::Ack)
            state.SkipWithError("no acknowledgement");
    }
    const double wall = Seconds(std::chrono::steady_clock::now() - start);
    bench.ports.commands -= before;
    bench.clock.pausedMs -= pausedBefore;
    Report(state, bench, wall);
}
BENCHMARK(BM_LoadFlashByteRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_WriteFlash16K(benchmark::State& state)
{
    Bench bench;
    std::vector<std::uint8_t> image(16384);
    std::mt19937 random(16);
    for (auto& byte : image)
        byte = static_cast<std::uint8_t>(random() & 0x7F);  // never a blank page
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        bench.loader.WriteFlash(image, 16384);
    Report(state, bench, Seconds(std::chrono::steady_clock::now() - start));
}
BENCHMARK(BM_WriteFlash16K)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReadEeprom512(benchmark::State& state)
{
    Bench bench;
    std::vector<std::uint8_t> eeprom(512);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        bench.loader.ReadEEPROM(eeprom, 512);
    Report(state, bench, Seconds(std::chrono::steady_clock::now() - start));
}
BENCHMARK(BM_ReadEeprom512)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
