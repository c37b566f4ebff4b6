#include "LineMsgTest.h"

#include "core/ShellOps.h"
#include "platform/StationError.h"
#include "procedures/TestFrame.h"
#include "procedures/TestLimits.h"
#include "uoo/UooChannel.h"
#include "upo/UpoLink.h"

#include <array>

namespace {

constexpr TResultLabel kLabel = TResultLabel::STLineMsg;
constexpr std::uint16_t kSeriesCommand = 0x3110;
constexpr std::uint32_t kTurnPauseMs = 50;
constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr const char* kSuccessText = "Операция завершена успешно";
constexpr const char* kStoppedBeforeSecondPass = "Проверка прервана до второй серии сообщений";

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
    // The receiver is made ready before the unit is told anything.
    frame.abortUnitFirst = false;
    // A series that ends well logs nothing of its own; the test's end says it once.
    frame.successText.clear();
    // OK is disabled: only "Прервать" can answer, and it fails the test.
    frame.okAnswerPasses = false;
    // The receiver is closed before the operator reads the error; the unit is not told
    // to stop, the receiver not stopped.
    frame.beforeErrorBox = [](StationContext& ctx) { ctx.upo.UpoClose(); };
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
void ServeSeries(StationContext& ctx, const TestFrameSpec& frame, int& faulty, int& failures)
{
    std::int64_t lineHeldSinceNs = ctx.clock.NowNs();
    for (;;) {
        ctx.shell.ProcessMessages();
        int receiverState = 0;
        const int received = ctx.upo.UpoReceiveMessages(receiverState);
        faulty += received;
        // The journal keeps the test's faulty messages, both series together.
        ctx.notes.faultyMessages = ctx.notes.faultyMessages.value_or(0) + received;
        if (ctx.state.FAbortRequested != 0) {
            FrameAnswer(ctx, frame);
            ctx.upo.UpoStop();
            ++failures;
            return;
        }
        if ((receiverState & upo::kLineBusyBits) == 0) {
            lineHeldSinceNs = ctx.clock.NowNs();
            const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);
            if (status & kUooDone) {
                if (!FrameJudgeDone(ctx, frame, status))
                    ++failures;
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
    for (std::size_t pass = 0; pass < kPrompts.size(); ++pass) {
        if (!ctx.shell.Settings().CBNoQuestion) {
            ctx.shell.SetMetodText(kPrompts[pass]);
            if (ctx.shell.ShowMetodModal() != mrOk) {
                FrameNoteFailure(ctx, "Инструкция не подтверждена оператором", std::nullopt);
                ++failures;
                break;
            }
        }
        int faulty = 0;
        // The raising style: a start the unit refuses raises.
        FrameStart(ctx, frame);
        ctx.shell.LogLine("Начинаю прием серии сообщений...");
        if (!ctx.notes.faultyMessages)
            ctx.notes.faultyMessages = 0;
        ctx.upo.UpoStartReceive();
        FrameShowDialog(ctx, frame);
        ServeSeries(ctx, frame, faulty, failures);
        // Messages stay pumped while the receiver finishes its operation.
        FrameHideDialog(ctx, true);
        ctx.upo.UpoWaitIdle();
        // The faulty messages of a pass count however the pass ended.
        if (faulty > kLineMsgMostFaulty)
            ++failures;
        if (ctx.state.FAbortRequested != 0) {
            // "Прервать" pressed during the poll that brought the unit's end of the pass
            // left the loop as an ended pass; it stops the test all the same. A unit whose
            // later pass never ran has not been tested, so it does not pass. (The last
            // pass's end wins over such an answer, as in every test of the frame.)
            const bool passesLeft = pass + 1 < kPrompts.size();
            if (passesLeft && failures == 0) {
                // The answer came with the unit's end of a clean series, so no abort was
                // sent and nothing logged: the operator and the journal learn here why the
                // test fails. The unit's result of the series it ran stays in the record.
                ctx.shell.LogLine(kStoppedBeforeSecondPass);
                FrameNoteFailure(ctx, kStoppedBeforeSecondPass, ctx.notes.unitResultCode);
                ++failures;
            }
            break;
        }
        if (failures != 0)
            break;
    }
    return failures;
}

}  // namespace

void ActLineMsgExecute(StationContext& ctx)
{
    const TestFrameSpec frame = SeriesFrame();
    FrameBegin(ctx, frame);
    EnableAllActions(ctx.shell, false);
    FrameGuarded(ctx, frame, [&] {
        FramePrologue(ctx, frame);
        // The receiver first: without it the unit is never touched.
        PrepareReceiver(ctx);
        ctx.shell.LogLine("Подготавливаю передачу...");
        ctx.uoo.UooAbort(true);
        ctx.state.FAbortRequested = 0;

        const int failures = RunPasses(ctx, frame);

        ctx.upo.UpoClose();
        ctx.state.FPumpMessages = false;
        if (failures == 0)
            ctx.shell.LogLine(kSuccessText);
        return failures == 0;
    });
    EnableAllActions(ctx.shell, true);
}
