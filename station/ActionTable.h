#pragma once
// The window's action list: one row per action with its caption, hint, tag, result label
// and handler. The window builds its actions and buttons from it, Station::Execute runs
// a row's handler, and the check-all sequence walks it in this order. Adding a procedure
// is its own file plus its handler in its row here.
#include "core/Actions.h"

#include <array>
#include <string_view>

extern const std::array<ActionInfo, kActionCount> kActionList;

const ActionInfo& ActionInfoOf(TActionId id);
// The action with the given name ("ActTGeneric"), or nullptr.
const ActionInfo* FindAction(std::string_view name);
// The object name of a result label ("STGeneric").
std::string_view ResultLabelName(TResultLabel label);
