#pragma once
// A whole station on the virtual station, built from a scenario's text: the simulated
// devices, the scripted operator following the scenario's operator lines, and the
// station, started up with its log cleared. The tests of a procedure need nothing else.
#include "sim/scenario/Scenario.h"
#include "sim/station/VirtualStation.h"
#include "station/Station.h"
#include "tests/support/ScriptedShell.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

// The command words the unit ran, in order, its polls (0000) left out.
inline std::vector<std::uint16_t> UnitCommandWords(const VirtualUnit& unit)
{
    std::vector<std::uint16_t> words;
    for (const auto& c : unit.Commands())
        if (c.word != 0x0000)
            words.push_back(c.word);
    return words;
}

// Shell: the scripted shell, or one derived from it that watches more. `prepare` may change
// the simulated station before the station is built on it (its folders, say).
template <class Shell>
struct ScenarioStationWith {
    explicit ScenarioStationWith(std::string_view scenarioText = "",
                                 const std::function<void(VirtualStation&)>& prepare = {})
        : scenario(ParseScenario(scenarioText)), sim(scenario), station(shell, Prepared(sim, prepare))
    {
        shell.Attach(station);
        shell.FollowScript(scenario.operatorScript);
        // As in the program: the receivers know the number the settings configure.
        sim.FollowSettingsOf(shell);
        station.FormCreate();
        shell.log.clear();
        station.EnableAllActions(true);
    }
    ScenarioStationWith(const ScenarioStationWith&) = delete;
    ScenarioStationWith& operator=(const ScenarioStationWith&) = delete;

    Scenario scenario;
    VirtualStation sim;
    Shell shell;
    Station station;

private:
    static StationDevices Prepared(VirtualStation& sim, const std::function<void(VirtualStation&)>& prepare)
    {
        if (prepare)
            prepare(sim);
        return sim.Devices();
    }
};

using ScenarioStation = ScenarioStationWith<ScriptedShell>;

// A `prepare` that keeps the simulated station's records, EEPROM copies and waiting unit in
// `folder`, so that a station never finds what one before it left.
inline std::function<void(VirtualStation&)> FilesIn(const std::filesystem::path& folder)
{
    return [folder](VirtualStation& s) {
        s.files.recordsFolder = folder.string();
        s.files.eepromBackupFolder = (folder / "eeprom").string();
        s.files.waitingUnitFile = (folder / "unit-waiting.txt").string();
    };
}
