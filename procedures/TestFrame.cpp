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

bool JudgeDone(StationContext& ctx, const TestFrameSpec& frame, std::uint32_t status)
{
    if (frame.judgeDone)
        return frame.judgeDone(ctx, status);
    const std::uint32_t result = status & 0xFF;
    ctx.shell.LogLine(result != 0 ? UooChannel::UooErrorText(result) : frame.successText);
    return result == 0;
}

// Runs the frame's cleanup when the frame is left, whichever way: also when an error of
// another class passes on to the caller, so no stand output stays switched on. A cleanup
// switches outputs and waits; it raises nothing.
class CleanupOnExit {
public:
    CleanupOnExit(StationContext& ctx, const TestFrameSpec& frame) : ctx_(ctx), frame_(frame) {}
    CleanupOnExit(const CleanupOnExit&) = delete;
    CleanupOnExit& operator=(const CleanupOnExit&) = delete;
    ~CleanupOnExit()
    {
        if (frame_.cleanup)
            frame_.cleanup(ctx_);
    }

private:
    StationContext& ctx_;
    const TestFrameSpec& frame_;
};

// Everything from the banner to the verdict, under the frame's error handler.
bool RunGuarded(StationContext& ctx, const TestFrameSpec& frame)
{
    bool passed = false;
    const bool ran = RunUnderFrameHandler(ctx, frame.label, [&] {
        FrameStart(ctx, frame.label, frame.name);

        ctx.uoo.UooAbort(true);
        if (frame.prepare)
            frame.prepare(ctx);
        const std::uint32_t reply = ctx.uoo.UooCommand(frame.startCommand, false);

        if (StartAccepted(frame, reply)) {
            ShowProgress(ctx, frame.dialogText, frame.dialogCaption);
            if (frame.pumpAfterShow && ctx.state.FPumpMessages)
                ctx.shell.ProcessMessages();
            EnableAllActions(ctx.shell, false);

            if (frame.settleWaitMs != 0)
                ctx.clock.Sleep(frame.settleWaitMs);

            passed = PollUntilEnd(ctx, frame).passed;
            ctx.shell.HideAbort();
        }
        ctx.state.FPumpMessages = false;
        GiveVerdict(ctx, frame.label, passed);
    });
    return ran && passed;
}

}  // namespace

void FrameStart(StationContext& ctx, TResultLabel label, const std::string& name)
{
    ctx.shell.LogLine(TestBanner(name));
    ctx.shell.SetResultText(label, "");
}

void ShowProgress(StationContext& ctx, const std::string& text, const std::string& caption)
{
    ctx.state.FPumpMessages = true;
    ctx.state.FAbortRequested = 0;
    ctx.shell.SetAbortInfo(text);
    ctx.shell.SetAbortCaption(caption);
    ctx.shell.ShowAbort();
}

void HideProgress(StationContext& ctx)
{
    ctx.shell.HideAbort();
    ctx.state.FPumpMessages = false;
}

void GiveVerdict(StationContext& ctx, TResultLabel label, bool passed)
{
    if (passed) {
        ctx.shell.SetResultText(label, "Верно");
    } else {
        ctx.shell.SetResultText(label, "Ошибка");
        ++ctx.state.FErrorCount;
    }
}

bool RunUnderFrameHandler(StationContext& ctx, std::optional<TResultLabel> label, const std::function<void()>& steps,
                          const std::function<void()>& beforeReport)
{
    try {
        steps();
        return true;
    } catch (const StationError& e) {
        if (beforeReport)
            beforeReport();
        HideProgress(ctx);
        if (label) {
            ctx.shell.SetResultText(*label, "Ошибка");
            ++ctx.state.FErrorCount;
        }
        ctx.shell.MessageBox(e.what(), "Ошибка", TMsgIcon::Error);
        return false;
    }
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

PollOutcome PollUntilEnd(StationContext& ctx, const TestFrameSpec& frame)
{
    for (;;) {
        const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);
        // The unit's report of the end wins over an answer given meanwhile.
        if (status & kUooDone)
            return {JudgeDone(ctx, frame, status), false};
        if (ctx.state.FAbortRequested != 0) {
            ctx.uoo.UooAbort(false);
            return {ctx.state.FAbortRequested == 1, true};
        }
        if (frame.pollPauseMs != 0)
            ctx.clock.Sleep(frame.pollPauseMs);
    }
}

bool RunTestFrame(StationContext& ctx, const TestFrameSpec& frame)
{
    ctx.shell.SetAbortOkEnabled(frame.okEnabled);
    ctx.state.FAbortRequested = 0;

    bool passed = false;
    {
        CleanupOnExit cleanup(ctx, frame);
        passed = RunGuarded(ctx, frame);
    }
    EnableAllActions(ctx.shell, true);
    return passed;
}
