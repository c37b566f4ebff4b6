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
    return passed;
}

}  // namespace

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
