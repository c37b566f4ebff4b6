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

}  // namespace

bool FrameStartAccepted(const TestFrameSpec& frame, std::uint32_t reply)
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

void FramePrologue(StationContext& ctx, bool okEnabled)
{
    ctx.shell.SetAbortOkEnabled(okEnabled);
    ctx.state.FAbortRequested = 0;
}

void FrameShowDialog(StationContext& ctx, const std::string& text, const std::string& caption)
{
    ctx.state.FPumpMessages = true;
    ctx.state.FAbortRequested = 0;
    ctx.shell.SetAbortInfo(text);
    ctx.shell.SetAbortCaption(caption);
    ctx.shell.ShowAbort();
}

void FrameVerdict(StationContext& ctx, TResultLabel label, bool passed)
{
    if (passed) {
        ctx.shell.SetResultText(label, "Верно");
    } else {
        ctx.shell.SetResultText(label, "Ошибка");
        ++ctx.state.FErrorCount;
    }
}

void FrameHandleError(StationContext& ctx, TResultLabel label, const StationError& error,
                      const std::function<void()>& closeOwn)
{
    ctx.shell.HideAbort();
    ctx.state.FPumpMessages = false;
    if (closeOwn)
        closeOwn();
    ctx.shell.SetResultText(label, "Ошибка");
    ++ctx.state.FErrorCount;
    ctx.shell.MessageBox(error.what(), "Ошибка", TMsgIcon::Error);
}

namespace {

bool JudgeDone(StationContext& ctx, const TestFrameSpec& frame, std::uint32_t status)
{
    if (frame.judgeDone)
        return frame.judgeDone(ctx, status);
    const std::uint32_t result = status & 0xFF;
    ctx.shell.LogLine(result != 0 ? UooChannel::UooErrorText(result) : frame.successText);
    return result == 0;
}

}  // namespace

namespace {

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
    Shell& shell = ctx.shell;
    StationState& state = ctx.state;
    bool passed = false;
    try {
        shell.LogLine(TestBanner(frame.name));
        shell.SetResultText(frame.label, "");

        ctx.uoo.UooAbort(true);
        if (frame.prepare)
            frame.prepare(ctx);
        const std::uint32_t reply = ctx.uoo.UooCommand(frame.startCommand, false);

        if (FrameStartAccepted(frame, reply)) {
            FrameShowDialog(ctx, frame.dialogText, frame.dialogCaption);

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
        FrameVerdict(ctx, frame.label, passed);
    } catch (const StationError& e) {
        passed = false;
        FrameHandleError(ctx, frame.label, e);
    }
    return passed;
}

}  // namespace

bool RunTestFrame(StationContext& ctx, const TestFrameSpec& frame)
{
    FramePrologue(ctx, frame.okEnabled);

    bool passed = false;
    {
        CleanupOnExit cleanup(ctx, frame);
        passed = RunGuarded(ctx, frame);
    }
    EnableAllActions(ctx.shell, true);
    return passed;
}
