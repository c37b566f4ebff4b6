#include "LineMsgTest.h"

#include "core/ShellOps.h"
#include "platform/StationError.h"
#include "procedures/TestFrame.h"
#include "uoo/UooChannel.h"
#include "upo/UpoLink.h"

#include <array>

namespace {

constexpr TResultLabel kLabel = TResultLabel::STLineMsg;
constexpr std::uint16_t kSeriesCommand = 0x3110;
constexpr std::uint32_t kTurnPauseMs = 50;
constexpr std::int64_t kNsPerMs = 1'000'000;

// The stand's hand switches for each pass.
constexpr std::array<const char*, 2> kPrompts = {
    "Установите переключатель 'Линия' в положение 'Вкл', остальные - в положение 'Выкл'",
    "Установите переключатель 'Затухание' в положение 'Вкл'",
};

struct RegisterValue {
    std::uint8_t reg;
    std::uint8_t value;
};

// The receiver's setup for the series; register 1 (sound) comes from the settings.
constexpr std::uint8_t kSoundOn = 0x7F;

TestFrameSpec SeriesFrame()
{
    TestFrameSpec frame;
    frame.label = kLabel;
    frame.name = "Проверка передачи сообщений";
    frame.startCommand = kSeriesCommand;
    frame.acceptStyle = AcceptStyle::Raising;
    frame.dialogText = "\nПередача сообщений... ";
    frame.dialogCaption = "Проверка передачи сообщений";
    return frame;
}

void PrepareReceiver(StationContext& ctx)
{
    UpoLink& upo = ctx.upo;
    upo.UpoOpen();
    upo.UpoClear();
    ctx.shell.LogLine("Подготавливаю прием...");
    const std::uint8_t sound = ctx.shell.Settings().CBSound ? kSoundOn : 0;
    const RegisterValue registers[] = {{0, 0}, {1, sound}, {2, 3}, {8, 2}, {6, 6}, {7, 7}};
    for (const RegisterValue& r : registers)
        upo.UpoWriteReg(r.reg, r.value);
}

// Serves the receiver and the unit until the unit ends its series or the operator
// stops it. The unit is polled only while the receiver is not busy on the line.
void ServeSeries(StationContext& ctx, int& faulty, int& failures)
{
    std::int64_t lineHeldSinceNs = ctx.clock.NowNs();
    for (;;) {
        ctx.shell.ProcessMessages();
        int receiverState = 0;
        faulty += ctx.upo.UpoReceiveMessages(receiverState);
        if (ctx.state.FAbortRequested != 0) {
            ctx.uoo.UooAbort(false);
            ctx.upo.UpoStop();
            ++failures;
            return;
        }
        if ((receiverState & upo::kLineBusyBits) == 0) {
            lineHeldSinceNs = ctx.clock.NowNs();
            const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);
            if (status & kUooDone) {
                const std::uint32_t result = status & 0xFF;
                if (result != 0) {
                    ctx.shell.LogLine(UooChannel::UooErrorText(result));
                    ++failures;
                }
                return;
            }
        } else if (ctx.clock.NowNs() - lineHeldSinceNs >= kLineMsgBusyLimitMs * kNsPerMs) {
            ctx.shell.LogLine(kLineMsgLineHeld);
            throw StationError(kLineMsgLineHeld);
        }
        ctx.clock.Sleep(kTurnPauseMs);
    }
}

// Both passes; returns the failure count.
int RunPasses(StationContext& ctx, const TestFrameSpec& frame)
{
    int failures = 0;
    for (const char* prompt : kPrompts) {
        if (!ctx.shell.Settings().CBNoQuestion) {
            ctx.shell.SetMetodText(prompt);
            if (ctx.shell.ShowMetodModal() != mrOk) {
                ++failures;
                break;
            }
        }
        int faulty = 0;
        FrameStartAccepted(frame, ctx.uoo.UooCommand(kSeriesCommand, false));
        ctx.shell.LogLine("Начинаю прием серии сообщений...");
        ctx.upo.UpoStartReceive();
        FrameShowDialog(ctx, frame.dialogText, frame.dialogCaption);
        ServeSeries(ctx, faulty, failures);
        ctx.shell.HideAbort();
        ctx.upo.UpoWaitIdle();
        if (ctx.state.FAbortRequested != 0)
            break;
        if (faulty != 0)
            ++failures;
        if (failures != 0)
            break;
    }
    return failures;
}

}  // namespace

void ActLineMsgExecute(StationContext& ctx)
{
    const TestFrameSpec frame = SeriesFrame();
    FramePrologue(ctx, frame.okEnabled);
    EnableAllActions(ctx.shell, false);
    try {
        ctx.shell.LogLine(TestBanner(frame.name));
        ctx.shell.SetResultText(kLabel, "");
        // The receiver first: without it the unit is never touched.
        PrepareReceiver(ctx);
        ctx.shell.LogLine("Подготавливаю передачу...");
        ctx.uoo.UooAbort(true);
        ctx.state.FAbortRequested = 0;

        const int failures = RunPasses(ctx, frame);

        ctx.upo.UpoClose();
        ctx.state.FPumpMessages = false;
        if (failures == 0)
            ctx.shell.LogLine(frame.successText);
        FrameVerdict(ctx, kLabel, failures == 0);
    } catch (const StationError& e) {
        // The receiver is closed before the operator reads the message; the unit is not
        // told to stop, the receiver not stopped.
        FrameHandleError(ctx, kLabel, e, [&ctx] { ctx.upo.UpoClose(); });
    }
    EnableAllActions(ctx.shell, true);
}
