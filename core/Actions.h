#pragma once
// The types of the window's action list. The list itself, one row per action with its
// handler, is the station's (station/ActionTable.h): the window builds its actions and
// buttons from it, the station runs an action through it, check-all walks it.
#include <cstddef>
#include <optional>
#include <string_view>

// In the order of the action list.
enum class TActionId {
    ActExit,
    ActProbe20,
    ActTPower,
    ActTGeneric,
    ActTKeyboard,
    ActTIndication,
    ActTSound,
    ActTTrinket,
    ActLineMsg,
    ActTLine,
    ActTSensor,
    ActTRelay,
    ActTNet,
    ActTAll,
    ActPN420,
    ActRXPNet,
    ActLineAdjust,
    ActSetup,
    ActTRPNet,
    ActDeviceCheck,
};
inline constexpr std::size_t kActionCount = 20;

// Result labels, in the order the results are cleared.
enum class TResultLabel {
    STPower,
    STGeneric,
    STKeyboard,
    STIndication,
    STSound,
    STTrinket,
    STLineMsg,
    STLine,
    STSensor,
    STRelay,
    STNet,
    STAll,
};
inline constexpr int kResultLabelCount = 12;

// What an action is, for the record the station keeps of its end.
enum class ActionKind {
    Command,     // exit, settings, device check: no record
    Test,        // its verdict is its result label
    Adjustment,  // done, or failed with an error shown
    Load,        // a firmware load: done, or failed with an error shown
};

struct StationContext;
// An action's execute handler. Errors of the station's own class that the handler does
// not show itself reach the program's standard error display.
using ActionHandler = void (*)(StationContext&);

struct ActionInfo {
    TActionId id;
    std::string_view name;
    std::string_view caption;
    std::string_view hint;
    int tag;  // 1 marks the tests the check-all sequence runs
    // The label beside the action's button that receives its verdict, if it has one.
    std::optional<TResultLabel> label;
    std::string_view labelName;
    ActionHandler handler;  // nullptr: the action is not built yet and does nothing
    ActionKind kind = ActionKind::Command;
};
