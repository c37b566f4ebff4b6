#include "PowerLineAdjustment.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"
#include "stand/NetController.h"
#include "uoo/UooChannel.h"

#include <optional>

void RunPowerLineAdjustment(StationContext& ctx, const PowerLineAdjustment& adjustment)
{
    ctx.shell.SetAbortOkEnabled(false);
    EnableAllActions(ctx.shell, false);
    ctx.state.FAbortRequested = 0;
    RunUnderFrameHandler(ctx, std::nullopt, [&] {
        ctx.shell.LogLine(TestBanner(adjustment.name));
        if (adjustment.beforeController)
            adjustment.beforeController();
        ctx.net.NetReadVersion();
        ctx.net.NetInit();
        ctx.uoo.UooAbort(true);
        ShowProgress(ctx, adjustment.dialogText, adjustment.dialogCaption);
        adjustment.loop();
        HideProgress(ctx);
    });
    EnableAllActions(ctx.shell, true);
}

bool AdjustmentAborted(StationContext& ctx)
{
    if (ctx.state.FAbortRequested == 0)
        return false;
    ctx.uoo.UooAbort(false);
    return true;
}
