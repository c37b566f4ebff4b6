#include "PowerLineAdjustment.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"
#include "stand/NetController.h"
#include "uoo/UooChannel.h"

#include <optional>

void RunPowerLineAdjustment(StationContext& ctx, const PowerLineAdjustment& adjustment)
{
    // An adjustment, not a test: no label, no verdict, no failure counted.
    TestFrameSpec frame;
    frame.label = std::nullopt;
    frame.name = adjustment.name;
    frame.okEnabled = false;
    frame.dialogText = adjustment.dialogText;
    frame.dialogCaption = adjustment.dialogCaption;
    // The controller is set up before the unit is told to drop what it runs.
    frame.abortUnitFirst = false;
    frame.cleanup = adjustment.atEnd;
    CleanupOnExit outputsBack(ctx, frame);

    FrameBegin(ctx, frame);
    EnableAllActions(ctx.shell, false);
    FrameGuarded(ctx, frame, [&] {
        FramePrologue(ctx, frame);
        if (adjustment.beforeController)
            adjustment.beforeController();
        ctx.net.NetReadVersion();
        ctx.net.NetInit();
        ctx.uoo.UooAbort(true);
        FrameShowDialog(ctx, frame);
        adjustment.loop();
        FrameHideDialog(ctx);
        return false;
    });
    EnableAllActions(ctx.shell, true);
}

bool AdjustmentAborted(StationContext& ctx)
{
    if (ctx.state.FAbortRequested == 0)
        return false;
    // What the operator's answer does to the unit is the frame's; the adjustment only stops.
    FrameAnswer(ctx, TestFrameSpec{});
    ctx.notes.adjustmentOutcome = "прервана оператором";
    return true;
}
