#include "ShellOps.h"

const char* ResultLabelName(TResultLabel label)
{
    static const char* const names[kResultLabelCount] = {
        "STPower", "STGeneric", "STKeyboard", "STIndication", "STSound", "STTrinket",
        "STLineMsg", "STLine", "STSensor", "STRelay", "STNet", "STAll",
    };
    return names[static_cast<int>(label)];
}

void EnableAllActions(Shell& shell, bool enabled)
{
    for (const ActionInfo& info : kActionList)
        shell.SetActionEnabled(info.id, enabled);
}

void ClearResults(Shell& shell, StationState& state)
{
    state.FErrorCount = 0;
    for (int i = 0; i < kResultLabelCount; ++i)
        shell.SetResultText(static_cast<TResultLabel>(i), "");
}
