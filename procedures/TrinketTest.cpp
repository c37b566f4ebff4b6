/*
 * Declares the key fob test as frame settings; RunTestFrame does the whole run and writes the
 * verdict to the label, so its return value goes unused.
 */
#include "TrinketTest.h"

#include "procedures/TestFrame.h"

void ActTTrinketExecute(StationContext& ctx)
{
    TestFrameSpec frame;
    frame.label = TResultLabel::STTrinket;
    frame.name = "Проверка брелка";
    frame.okEnabled = false;
    frame.startCommand = 0x3514;
    frame.acceptStyle = AcceptStyle::Silent;
    frame.dialogText = "\nНажмите и удерживайте кнопку брелка... ";
    frame.dialogCaption = "Проверка брелка";
    frame.pumpAfterShow = false;
    frame.pollPauseMs = 50;
    RunTestFrame(ctx, frame);
}
