/*
 * Runs a functional test of the unit as a TestFrameSpec describes it. Control goes from the
 * prologue through the start command and the dialog to the poll loop, and the bool this yields
 * travels back through FrameGuarded, which turns it into the verdict. The pieces share ctx.state,
 * where FAbortRequested carries the operator's answer, and ctx.notes, which keeps the first
 * failure. FrameShowDialog clears the answer, so it has to come before FramePoll.
 */
#include "TestFrame.h"

#include "core/ShellOps.h"
#include "platform/StationError.h"
#include "uoo/UooChannel.h"

std::string TestBanner(const std::string& name)
{
    return std::string(6, '=') + name + std::string(19, '=');
}

namespace {

constexpr const char* kWrongReply = "Неправильный ответ УОО";
// What the unit's abort logs once it has stopped the operation.
constexpr const char* kStopped = "Операция прекращена";

void RaiseWrongReply()
{
    throw StationError(kWrongReply);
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

// The verdict is written on both paths, so `body` must not write it itself: with a label set, each
// failing verdict adds one to FErrorCount. Only StationError is caught; another exception leaves
// without a verdict.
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

// A startCommand of 0x3514 gives code 0x35, so a reply is accepted when its low byte is 0x35, the
// running bit is set and alsoAccept, if given, agrees. The raising style throws StationError,
// which FrameGuarded shows, so the call belongs inside its body.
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
    const std::uint32_t reply = ctx.uoo.UooCommand(frame.startCommand, false);
    if (FrameAccepts(frame, reply))
        return true;
    // A refused start fails the operation. A unit that answered it done with a result is
    // recorded by that result, as the log shows it; any other reply is a wrong reply.
    const std::uint32_t result = reply & 0xFF;
    // In the raising style a refusal has already thrown in FrameAccepts. The low byte counts as a
    // result only with the done bit set; without it the byte may be an echoed code, so no result
    // is recorded.
    if ((reply & kUooDone) != 0 && result != 0)
        FrameNoteFailure(ctx, UooChannel::UooErrorText(result), static_cast<int>(result));
    else
        FrameNoteFailure(ctx, kWrongReply, std::nullopt);
    return false;
}

void FrameShowDialog(StationContext& ctx, const TestFrameSpec& frame)
{
    ctx.state.FPumpMessages = true;
    // Cleared again after FrameBegin: an answer left from before the dialog would end the first
    // poll.
    ctx.state.FAbortRequested = 0;
    ctx.shell.SetAbortInfo(frame.dialogText);
    ctx.shell.SetAbortCaption(frame.dialogCaption);
    ctx.shell.ShowAbort();
}

bool FrameJudgeDone(StationContext& ctx, const TestFrameSpec& frame, std::uint32_t status)
{
    const std::uint32_t result = status & 0xFF;
    bool passed = result == 0;
    // A judge replaces the default handling whole: neither the error text nor successText is
    // logged here for it.
    if (frame.judgeDone) {
        passed = frame.judgeDone(ctx, status);
    } else if (!passed) {
        const std::string text = UooChannel::UooErrorText(result);
        ctx.shell.LogLine(text);
        FrameNoteFailure(ctx, text, static_cast<int>(result));
    } else if (!frame.successText.empty()) {
        ctx.shell.LogLine(frame.successText);
    }
    // A judge that failed the test has noted why; its code is noted with it.
    if (passed)
        FrameNoteEnd(ctx, result);
    else
        FrameNoteFailure(ctx, {}, static_cast<int>(result));
    return passed;
}

// operatorStopped is set for each answer, also for an OK that passes. Only the value 1 can pass;
// another nonzero answer fails even with okAnswerPasses.
bool FrameAnswer(StationContext& ctx, const TestFrameSpec& frame)
{
    ctx.uoo.UooAbort(false);
    ctx.notes.operatorStopped = true;
    const bool passed = frame.okAnswerPasses && ctx.state.FAbortRequested == 1;
    if (!passed)
        FrameNoteFailure(ctx, kStopped, std::nullopt);
    return passed;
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

bool FrameFailureNoted(const StationContext& ctx)
{
    return !ctx.notes.reason.empty();
}

// A later success must not hide an earlier failure: if phase one failed with 5 and phase two ends
// with 0, the record keeps 5.
void FrameNoteEnd(StationContext& ctx, std::uint32_t result)
{
    if (!FrameFailureNoted(ctx))
        ctx.notes.unitResultCode = static_cast<int>(result);
}

void FrameNoteFailure(StationContext& ctx, const std::string& reason, std::optional<int> resultCode)
{
    if (FrameFailureNoted(ctx))
        return;
    ctx.notes.reason = reason;
    // The code is replaced together with the reason, even by none: after a phase that ended with
    // 0, a stop by the operator turns that 0 into nullopt.
    ctx.notes.unitResultCode = resultCode;
}

bool RunTestFrame(StationContext& ctx, const TestFrameSpec& frame)
{
    FrameBegin(ctx, frame);
    bool passed = false;
    {
        // Stands outside FrameGuarded so that its destructor runs after the error box; the inner
        // braces end its life before the actions are enabled.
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
