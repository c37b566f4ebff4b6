#include "TestFrame.h"

#include "core/ShellOps.h"
#include "platform/StationError.h"
#include "uoo/UooChannel.h"

std::string TestBanner(const std::string& name)
{
    return std::string(6, '=') + name + std::string(19, '=');
}

namespace {

void RaiseWrongReply()
{
    throw StationError("Неправильный ответ УОО");
}

bool StartAccepted(const TestFrameSpec& frame, std::uint32_t reply)
{
    const std::uint32_t code = frame.startCommand >> 8;
    const bool running = (reply & kUooRunning) != 0;
    const bool echoed = (reply & 0xFF) == code;
    const bool extra = !frame.alsoAccept || frame.alsoAccept(reply);
    if (frame.acceptStyle == AcceptStyle::Raising) {
        if (!running)
            RaiseWrongReply();
        if (!echoed)
            RaiseWrongReply();
        if (!extra)
            RaiseWrongReply();
    }
    return running && echoed && extra;
}

bool JudgeDone(StationContext& ctx, const TestFrameSpec& frame, std::uint32_t status)
{
    if (frame.judgeDone)
        return frame.judgeDone(ctx, status);
    const std::uint32_t result = status & 0xFF;
    ctx.shell.LogLine(result != 0 ? UooChannel::UooErrorText(result) : frame.successText);
    return result == 0;
}

}  // namespace

bool RunTestFrame(StationContext& ctx, const TestFrameSpec& frame)
{
    Shell& shell = ctx.shell;
    StationState& state = ctx.state;

    shell.SetAbortOkEnabled(frame.okEnabled);
    state.FAbortRequested = 0;

    bool passed = false;
    try {
        shell.LogLine(TestBanner(frame.name));
        shell.SetResultText(frame.label, "");

        ctx.uoo.UooAbort(true);
        const std::uint32_t reply = ctx.uoo.UooCommand(frame.startCommand, false);

        if (StartAccepted(frame, reply)) {
            state.FPumpMessages = true;
            state.FAbortRequested = 0;
            shell.SetAbortInfo(frame.dialogText);
            shell.SetAbortCaption(frame.dialogCaption);
            shell.ShowAbort();

            if (frame.pumpAfterShow && state.FPumpMessages)
                shell.ProcessMessages();
            EnableAllActions(shell, false);

            if (frame.settleWaitMs != 0)
                ctx.clock.Sleep(frame.settleWaitMs);

            for (;;) {
                const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);
                // The unit's report of the end wins over an answer given meanwhile.
                if (status & kUooDone) {
                    passed = JudgeDone(ctx, frame, status);
                    break;
                }
                if (state.FAbortRequested != 0) {
                    ctx.uoo.UooAbort(false);
                    passed = state.FAbortRequested == 1;
                    break;
                }
                if (frame.pollPauseMs != 0)
                    ctx.clock.Sleep(frame.pollPauseMs);
            }
            shell.HideAbort();
        }
        state.FPumpMessages = false;

        if (passed) {
            shell.SetResultText(frame.label, "Верно");
        } else {
            shell.SetResultText(frame.label, "Ошибка");
            ++state.FErrorCount;
        }
    } catch (const StationError& e) {
        shell.HideAbort();
        state.FPumpMessages = false;
        shell.SetResultText(frame.label, "Ошибка");
        ++state.FErrorCount;
        passed = false;
        shell.MessageBox(e.what(), "Ошибка", TMsgIcon::Error);
    }
    EnableAllActions(shell, true);
    return passed;
}
