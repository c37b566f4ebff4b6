#pragma once
// A station on the virtual station, run by the scripted operator: what the procedure
// tests share. The scenario is text, as a person would write it.
#include "station/ActionTable.h"
#include "station/Station.h"
#include "sim/station/VirtualStation.h"
#include "tests/support/ScenarioStation.h"
#include "tests/support/ScriptedShell.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// Log lines put together from parts, in order.
inline Lines Join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Shell: the scripted shell, or one derived from it that watches more.
template <class Shell>
struct StationBenchWith {
    std::string scenarioText;
    std::unique_ptr<VirtualStation> sim;
    Shell shell;
    std::unique_ptr<Station> station;
    // A port a test puts between the station and the simulated stand (a recorder of the
    // stand's writes), made once the simulated station exists; none: the stand itself.
    std::function<PortIo&(VirtualStation&)> portInFront;

    void Build() { BuildFrom(ParseScenario(scenarioText)); }

    // `adjust` may change the simulated station or the devices before the station is built.
    void BuildFrom(const Scenario& scenario,
                   const std::function<void(VirtualStation&, StationDevices&)>& adjust = {})
    {
        sim = std::make_unique<VirtualStation>(scenario);
        sim->unit.SetKeepLog(true);  // the tests look at the words the unit ran
        StationDevices devices = sim->Devices();
        if (adjust)
            adjust(*sim, devices);
        if (portInFront)
            station = std::make_unique<Station>(shell, StationDevices {devices.clock, portInFront(*sim), devices.beeper,
                                                                       devices.ports, devices.files, devices.wallClock,
                                                                       devices.receivers});
        else
            station = std::make_unique<Station>(shell, devices);
        shell.Attach(*station);
        station->FormCreate();
        shell.log.clear();
        station->EnableAllActions(true);
    }

    // Builds the station and runs one action as its button would.
    void RunAction(TActionId action)
    {
        if (!sim)
            Build();
        station->Execute(action);
    }

    // The command words the unit ran, polls left out.
    std::vector<std::uint16_t> Words() const
    {
        return UnitCommandWords(sim->unit);
    }

    // The log after the test's banner.
    Lines Tail() const { return shell.log.empty() ? Lines {} : Lines(shell.log.begin() + 1, shell.log.end()); }

    std::string Label(TResultLabel label) const { return shell.ResultText(label); }

    void ExpectLeftUsable()
    {
        for (const ActionInfo& a : kActionList)
            EXPECT_TRUE(shell.ActionEnabled(a.id)) << a.name;
        EXPECT_FALSE(shell.abortVisible);
        EXPECT_FALSE(station->State().FPumpMessages);
    }

    // Every stand output in its idle state: data 0x01 (NetData high), control 0x08.
    void ExpectStandIdle()
    {
        EXPECT_EQ(sim->stand.Data(), 0x01);
        EXPECT_EQ(sim->stand.Control(), 0x08);
    }

    void ExpectLeftIdleAndUsable()
    {
        ExpectLeftUsable();
        ExpectStandIdle();
    }
};

using StationBench = StationBenchWith<ScriptedShell>;

struct ProcedureFixture : ::testing::Test, StationBench {};
