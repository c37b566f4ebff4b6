/*
 * Runs the unit's self-test through RunTestFrame: what is particular to it stands in the filled
 * TestFrameSpec, and fields not set here keep their defaults.
 */
#include "GeneralTest.h"

#include "procedures/TestFrame.h"

void ActTGenericExecute(StationContext& ctx)
{
    TestFrameSpec frame;
    frame.label = TResultLabel::STGeneric;
    frame.name = "Общий тест";
    frame.okEnabled = false;
    frame.startCommand = 0x3D00;
    frame.acceptStyle = AcceptStyle::Silent;
    frame.dialogText = "\nВыполняется операция... ";
    frame.dialogCaption = "Общий тест";
    frame.pumpAfterShow = true;
    frame.settleWaitMs = 7500;
    frame.pollPauseMs = 50;
    RunTestFrame(ctx, frame);
}
