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

bool StartAccepted(const TestFrameSpec& spec, std::uint32_t reply)
{
    const std::uint32_t code = spec.startCommand >> 8;
    const bool running = (reply & kUooRunning) != 0;
    const bool echoed = (reply & 0xFF) == code;
    const bool extra = !spec.alsoAccept || spec.alsoAccept(reply);
    if (spec.acceptStyle == AcceptStyle::Raising) {
        if (!running)
            RaiseWrongReply();
        if (!echoed)
            RaiseWrongReply();
        if (!extra)
            RaiseWrongReply();
    }
    return running && echoed && extra;
}

bool JudgeDone(StationContext& ctx, const TestFrameSpec& spec, std::uint32_t status)
{
    if (spec.judgeDone)
        return spec.judgeDone(ctx, status);
    const std::uint32_t result = status & 0xFF;
    ctx.shell.LogLine(result != 0 ? UooChannel::UooErrorText(result) : spec.successText);
    return result == 0;
}

}  // namespace

bool RunTestFrame(StationContext& ctx, const TestFrameSpec& spec)
{
    Shell& shell = ctx.shell;
    StationState& state = ctx.state;

    shell.SetAbortOkEnabled(spec.okEnabled);
    state.FAbortRequested = 0;

    bool passed = false;
    try {
        shell.LogLine(TestBanner(spec.name));
        shell.SetResultText(spec.label, "");

        ctx.uoo.UooAbort(true);
        const std::uint32_t reply = ctx.uoo.UooCommand(spec.startCommand, false);

        if (StartAccepted(spec, reply)) {
            state.FPumpMessages = true;
            state.FAbortRequested = 0;
            shell.SetAbortInfo(spec.dialogText);
            shell.SetAbortCaption(spec.dialogCaption);
            shell.ShowAbort();

            if (spec.pumpAfterShow && state.FPumpMessages)
                shell.ProcessMessages();
            EnableAllActions(shell, false);

            if (spec.settleWaitMs != 0)
                ctx.clock.Sleep(spec.settleWaitMs);

            for (;;) {
                const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);
                // The unit's report of the end wins over an answer given meanwhile.
                if (status & kUooDone) {
                    passed = JudgeDone(ctx, spec, status);
                    break;
                }
                if (state.FAbortRequested != 0) {
                    ctx.uoo.UooAbort(false);
                    passed = state.FAbortRequested == 1;
                    break;
                }
                if (spec.pollPauseMs != 0)
                    ctx.clock.Sleep(spec.pollPauseMs);
            }
            shell.HideAbort();
        }
        state.FPumpMessages = false;

        if (passed) {
            shell.SetResultText(spec.label, "Верно");
        } else {
            shell.SetResultText(spec.label, "Ошибка");
            ++state.FErrorCount;
        }
    } catch (const StationError& e) {
        shell.HideAbort();
        state.FPumpMessages = false;
        shell.SetResultText(spec.label, "Ошибка");
        ++state.FErrorCount;
        passed = false;
        shell.MessageBox(e.what(), "Ошибка", TMsgIcon::Error);
    }
    EnableAllActions(shell, true);
    return passed;
}
