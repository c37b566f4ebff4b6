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

void WriteVerdict(StationContext& ctx, const TestFrameSpec& frame, bool passed)
{
    if (!frame.label)
        return;
    if (passed) {
        ctx.shell.SetResultText(*frame.label, "Верно");
    } else {
        ctx.shell.SetResultText(*frame.label, "Ошибка");
        ++ctx.state.FErrorCount;
    }
}

}  // namespace

void FrameBegin(StationContext& ctx, const TestFrameSpec& frame)
{
    ctx.shell.SetAbortOkEnabled(frame.okEnabled);
    ctx.state.FAbortRequested = 0;
}

bool FrameGuarded(StationContext& ctx, const TestFrameSpec& frame, const std::function<bool()>& body)
{
    try {
        const bool passed = body();
        WriteVerdict(ctx, frame, passed);
        return passed;
    } catch (const StationError& e) {
        if (frame.beforeErrorBox)
            frame.beforeErrorBox(ctx);
        ctx.shell.HideAbort();
        ctx.state.FPumpMessages = false;
        WriteVerdict(ctx, frame, false);
        ctx.shell.MessageBox(e.what(), "Ошибка", TMsgIcon::Error);
        return false;
    }
}

void FramePrologue(StationContext& ctx, const TestFrameSpec& frame)
{
    ctx.shell.LogLine(TestBanner(frame.name));
    if (frame.label)
        ctx.shell.SetResultText(*frame.label, "");
    if (frame.abortUnitFirst)
        ctx.uoo.UooAbort(true);
}

bool FrameAccepts(const TestFrameSpec& frame, std::uint32_t reply)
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

bool FrameStart(StationContext& ctx, const TestFrameSpec& frame)
{
    return FrameAccepts(frame, ctx.uoo.UooCommand(frame.startCommand, false));
}

void FrameShowDialog(StationContext& ctx, const TestFrameSpec& frame)
{
    ctx.state.FPumpMessages = true;
    ctx.state.FAbortRequested = 0;
    ctx.shell.SetAbortInfo(frame.dialogText);
    ctx.shell.SetAbortCaption(frame.dialogCaption);
    ctx.shell.ShowAbort();
}

bool FrameJudgeDone(StationContext& ctx, const TestFrameSpec& frame, std::uint32_t status)
{
    ctx.notes.unitResultCode = static_cast<int>(status & 0xFF);
    if (frame.judgeDone)
        return frame.judgeDone(ctx, status);
    const std::uint32_t result = status & 0xFF;
    if (result != 0)
        ctx.shell.LogLine(UooChannel::UooErrorText(result));
    else if (!frame.successText.empty())
        ctx.shell.LogLine(frame.successText);
    return result == 0;
}

bool FrameAnswer(StationContext& ctx, const TestFrameSpec& frame)
{
    ctx.uoo.UooAbort(false);
    ctx.notes.operatorStopped = true;
    return frame.okAnswerPasses && ctx.state.FAbortRequested == 1;
}

bool FramePoll(StationContext& ctx, const TestFrameSpec& frame)
{
    for (;;) {
        const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);
        // The unit's report of the end wins over an answer given meanwhile.
        if (status & kUooDone)
            return FrameJudgeDone(ctx, frame, status);
        if (ctx.state.FAbortRequested != 0)
            return FrameAnswer(ctx, frame);
        if (frame.pollPauseMs != 0)
            ctx.clock.Sleep(frame.pollPauseMs);
    }
}

void FrameHideDialog(StationContext& ctx, bool keepPumping)
{
    ctx.shell.HideAbort();
    if (!keepPumping)
        ctx.state.FPumpMessages = false;
}

bool RunTestFrame(StationContext& ctx, const TestFrameSpec& frame)
{
    FrameBegin(ctx, frame);
    bool passed = false;
    {
        CleanupOnExit cleanup(ctx, frame);
        passed = FrameGuarded(ctx, frame, [&] {
            FramePrologue(ctx, frame);
            if (frame.prepare)
                frame.prepare(ctx);
            bool ok = false;
            if (FrameStart(ctx, frame)) {
                FrameShowDialog(ctx, frame);
                if (frame.pumpAfterShow && ctx.state.FPumpMessages)
                    ctx.shell.ProcessMessages();
                EnableAllActions(ctx.shell, false);
                if (frame.settleWaitMs != 0)
                    ctx.clock.Sleep(frame.settleWaitMs);
                ok = frame.watch ? frame.watch(ctx, frame) : FramePoll(ctx, frame);
                ctx.shell.HideAbort();
            }
            ctx.state.FPumpMessages = false;
            return ok;
        });
    }
    EnableAllActions(ctx.shell, true);
    return passed;
}
