// The message-transmission test on the virtual station: the cost of one turn of its
// loop (the receiver's state request, the unit's poll, the 50 ms pause in virtual time)
// and the wall time of a whole healthy test, two series of the unit included.
#include "sim/station/VirtualStation.h"
#include "sim/unit/UnitVocabulary.h"
#include "station/Station.h"
#include "tests/support/ScriptedShell.h"
#include "upo/UpoLink.h"

#include <benchmark/benchmark.h>

namespace {

struct Rig {
    explicit Rig(const Scenario& scenario = {}) : sim(scenario), station(shell, sim.Devices())
    {
        sim.FollowSettingsOf(shell);
        shell.Attach(station);
        station.FormCreate();
    }
    VirtualStation sim;
    ScriptedShell shell;
    Station station;
};

void ReceiverLoopTurn(benchmark::State& state)
{
    Scenario scenario;
    UnitCommandRule never;
    never.word = 0x3110;
    never.durationMs = kUnitNeverEnds;
    scenario.unit.commands.push_back(never);
    scenario.receiver.messages = 0;
    Rig rig(scenario);
    UpoLink& upo = rig.station.Upo();
    upo.UpoOpen();
    rig.station.Uoo().UooCommand(0x3110, true);
    upo.UpoStartReceive();
    const std::int64_t startNs = rig.sim.clock.NowNs();
    for (auto _ : state) {
        rig.shell.ProcessMessages();
        int receiverState = 0;
        benchmark::DoNotOptimize(upo.UpoReceiveMessages(receiverState));
        benchmark::DoNotOptimize(rig.station.Uoo().UooCommand(0x0000, true));
        rig.sim.clock.Sleep(50);
    }
    state.counters["virtual_ms_per_turn"] =
        static_cast<double>(rig.sim.clock.NowNs() - startNs) / 1e6 / static_cast<double>(state.iterations());
    upo.UpoClose();
}
BENCHMARK(ReceiverLoopTurn)->Unit(benchmark::kMicrosecond);

void WholeHealthyMessageTest(benchmark::State& state)
{
    double virtualSeconds = 0;
    for (auto _ : state) {
        Rig rig;
        const std::int64_t startNs = rig.sim.clock.NowNs();
        rig.station.Execute(TActionId::ActLineMsg);
        if (rig.shell.ResultText(TResultLabel::STLineMsg) != "Верно")
            state.SkipWithError("the healthy test did not pass");
        virtualSeconds = static_cast<double>(rig.sim.clock.NowNs() - startNs) / 1e9;
    }
    state.counters["virtual_s"] = virtualSeconds;
}
BENCHMARK(WholeHealthyMessageTest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
