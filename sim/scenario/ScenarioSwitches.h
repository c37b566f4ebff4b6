#pragma once
// The training stand's switches: each is one thing a scenario can say about a device,
// offered as a choice between scenario lines. The lines are the scenario language's own
// statements, so a switch set by hand, a scenario file and a scenario written back from
// the switches all go through the one reader (ScenarioKeywords) and mean the same.
// Each device's statements file describes its switches beside its reader; this table
// only gathers them, in the order the panel shows them.
#include <span>
#include <string>
#include <string_view>

// One position of a switch. `lines` are the scenario statements it stands for, one per
// line ('\n' between them); empty for the healthy position, which says nothing. A "{}"
// in them stands for the switch's number (written in decimal).
struct SwitchChoice {
    std::string_view label;  // as the panel shows it
    std::string_view lines;
};

struct ScenarioSwitch {
    std::string_view id;     // stable name, e.g. "stand.ind"; never shown
    std::string_view group;  // the device, as the panel heads it: "Стенд", "Блок (УОО)", ...
    std::string_view label;  // what the switch is about, as the panel shows it
    std::span<const SwitchChoice> choices;  // the first one is the healthy position
    // For the choices with "{}": the number's range, its value before anyone sets it, and
    // what the panel writes beside it ("%", "код", ...).
    int minimum = 0;
    int maximum = 0;
    int initial = 0;
    std::string_view numberLabel;
    // When a move of the switch reaches the running station, as the panel says it beside
    // the switch: one of the kActs... texts below.
    std::string_view acts;
};

// When a switch acts, in the panel's words. The devices take a new script at once, but
// each reads the part a switch changes at its own moment:
// - the stand's outputs, the unit's wire, the programmer, the network controller and the
//   power line, the receiver's replies and reception: at the next byte, frame, request or
//   reading of the stand;
inline constexpr std::string_view kActsAtOnce = "действует сразу";
// - a result code: when the unit ends an operation, the running one included, so the
//   status that reports its end carries the new code;
inline constexpr std::string_view kActsAtOperationEnd = "действует и на идущую операцию: с её завершения";
// - what the unit answers to a command and how long an operation runs: from the next
//   command that starts one;
inline constexpr std::string_view kActsNextCommand = "действует со следующей команды блоку";
// - the operator at the unit's supply: from the next start of the power-supply check;
inline constexpr std::string_view kActsNextSupplyCheck = "действует со следующей проверки питания";
// - the receivers attached: at once, or at the close of a receiver the station holds open;
inline constexpr std::string_view kActsReceiverClosed = "действует сразу, а при открытом станцией приёмнике — после его закрытия";
// - the chip: a new unit is put on the stand, its memories prepared anew.
inline constexpr std::string_view kActsNewUnit = "ставит на стенд новый блок";

// Every switch of every simulated device, grouped by device.
std::span<const ScenarioSwitch> ScenarioSwitches();
const ScenarioSwitch* FindScenarioSwitch(std::string_view id);

// The scenario lines of a choice with its number put in.
std::string SwitchLines(const SwitchChoice& choice, int number);

// Each device's own switches, described beside its statements.
std::span<const ScenarioSwitch> UnitSwitches();        // sim/unit/UnitSwitches.cpp
std::span<const ScenarioSwitch> StandSwitches();       // sim/stand/StandSwitches.cpp
std::span<const ScenarioSwitch> ProgrammerSwitches();  // sim/programmer/ProgrammerSwitches.cpp
std::span<const ScenarioSwitch> NetworkSwitches();     // sim/controller/NetworkSwitches.cpp
std::span<const ScenarioSwitch> ReceiverSwitches();    // sim/receiver/ReceiverSwitches.cpp
