#include "CheckAll.h"

#include "core/ShellOps.h"

void ActTAllExecute(StationContext& ctx)
{
    ClearResults(ctx.shell, ctx.state);
    // An error that a test does not handle passes on from here and ends the sequence with
    // STAll left empty; the station's standard error display shows it.
    for (const ActionInfo& action : ctx.actions) {
        // Each test unlocks the actions at its end, so the next one is enabled by now; an
        // action whose procedure the station lacks does nothing, as its button would.
        if (action.tag != 0 && action.handler && ctx.shell.ActionEnabled(action.id))
            ctx.runner.RunAction(action);
        if (ctx.state.FErrorCount != 0 && !ctx.shell.Settings().CBCheckAll)
            break;
    }
    ctx.shell.SetResultText(TResultLabel::STAll, ctx.state.FErrorCount == 0 ? "Верно" : "Ошибка");
}
