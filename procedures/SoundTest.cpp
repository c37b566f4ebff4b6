/*
 * Has the unit sound a quiet and then a loud signal, each as its own start, dialog and poll inside
 * one guarded frame. Both passes share one frame description, of which the loop rewrites only the
 * command and the dialog text. The frame gets the result of the last pass run, which is true only
 * if both passed.
 */
#include "SoundTest.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"

namespace {

struct SoundPass {
    std::uint16_t command;
    const char* loudness;
};

// The loud signal is never tried after a quiet one that failed.
constexpr SoundPass kPasses[] = {{0x1900, "тихий"}, {0x1901, "громкий"}};

}  // namespace

void ActTSoundExecute(StationContext& ctx)
{
    TestFrameSpec frame;
    frame.label = TResultLabel::STSound;
    frame.name = "Проверка звука";
    frame.okEnabled = true;  // the operator confirms what he hears, on the unit or with OK
    frame.acceptStyle = AcceptStyle::Silent;
    frame.dialogCaption = "Проверка звука";
    frame.pumpAfterShow = false;
    frame.pollPauseMs = 50;

    FrameBegin(ctx, frame);
    FrameGuarded(ctx, frame, [&] {
        FramePrologue(ctx, frame);
        EnableAllActions(ctx.shell, false);
        bool passed = false;
        for (const SoundPass& pass : kPasses) {
            ctx.state.FAbortRequested = 0;
            ctx.state.FPumpMessages = true;
            // Cleared for each pass, or a loud signal whose start is refused would keep the quiet
            // one's success.
            passed = false;
            frame.startCommand = pass.command;
            frame.dialogText = std::string("Должен быть слышен ") + pass.loudness +
                               " звуковой сигнал, если это верно, нажмите на клавиатуре УОО клавишу '*'";
            if (FrameStart(ctx, frame)) {
                FrameShowDialog(ctx, frame);
                passed = FramePoll(ctx, frame);
                ctx.shell.HideAbort();
            }
            if (!passed)
                break;
        }
        // Reached after a failed pass as well as after both.
        ctx.state.FPumpMessages = false;
        return passed;
    });
    EnableAllActions(ctx.shell, true);
}
