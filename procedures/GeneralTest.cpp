#include "GeneralTest.h"

#include "procedures/TestFrame.h"

void ActTGenericExecute(StationContext& ctx)
{
    TestFrameSpec spec;
    spec.label = TResultLabel::STGeneric;
    spec.name = "Общий тест";
    spec.okEnabled = false;
    spec.startCommand = 0x3D00;
    spec.acceptStyle = AcceptStyle::Silent;
    spec.dialogText = "\nВыполняется операция... ";
    spec.dialogCaption = "Общий тест";
    spec.pumpAfterShow = true;
    spec.settleWaitMs = 7500;
    spec.pollPauseMs = 50;
    RunTestFrame(ctx, spec);
}
