/*
 * Bulk operations over the action and label enums. Both loops cast a counter to the enum, so the
 * enumerators must run from 0 without gaps and match their count constants.
 */
#include "ShellOps.h"

void EnableAllActions(Shell& shell, bool enabled)
{
    for (std::size_t i = 0; i < kActionCount; ++i)
        shell.SetActionEnabled(static_cast<TActionId>(i), enabled);
}

void ClearResults(Shell& shell, StationState& state)
{
    state.FErrorCount = 0;
    for (int i = 0; i < kResultLabelCount; ++i)
        shell.SetResultText(static_cast<TResultLabel>(i), "");
}
