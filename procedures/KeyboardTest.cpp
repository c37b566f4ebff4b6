#include "KeyboardTest.h"

#include "procedures/TestFrame.h"

void ActTKeyboardExecute(StationContext& ctx)
{
    const StationSettings settings = ctx.shell.Settings();
    TestFrameSpec frame;
    frame.label = TResultLabel::STKeyboard;
    frame.name = "Проверка клавиатуры";
    frame.okEnabled = false;
    // Bit 7: a unit of revision 5 or lower (its keyboard is wired otherwise);
    // bit 0: the unit repeats the check until it is aborted.
    frame.startCommand = static_cast<std::uint16_t>(0x0D00 | (settings.RbRev5 ? 0x80 : 0) | (settings.CBCycles ? 0x01 : 0));
    frame.acceptStyle = AcceptStyle::Silent;
    frame.dialogText = "Нажмите на клавиатуре УОО последвательность клавиш \n1 2 3 4 5 6 7 8 9 * 0 #";
    frame.dialogCaption = "Проверка клавиатуры";
    frame.pumpAfterShow = false;
    frame.pollPauseMs = 0;  // the unit's verdict comes as soon as the last key is in
    RunTestFrame(ctx, frame);
}
