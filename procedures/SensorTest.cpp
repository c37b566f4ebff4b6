#include "SensorTest.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"
#include "stand/Stand.h"
#include "uoo/UooChannel.h"

#include <string>

namespace {

// Result code of the fault in bit 0 of a phase's result; bit i has code 0x1F + i
// (loops 1..4 below their minimum, then loops 1..4 above their maximum).
constexpr std::uint32_t kFirstLoopFault = 0x1F;

// A finished phase: 0 is four good loops; else every set bit is one loop fault. The
// journal is told every fault of the phase, in the order of the log.
bool JudgeLoops(StationContext& ctx, const std::string& successText, std::uint32_t status)
{
    const std::uint32_t faults = status & 0xFF;
    if (faults == 0) {
        ctx.shell.LogLine(successText);
        return true;
    }
    std::string reason;
    for (std::uint32_t bit = 0; bit < 8; ++bit) {
        if (faults & (1u << bit)) {
            const std::string text = UooChannel::UooErrorText(kFirstLoopFault + bit);
            ctx.shell.LogLine(text);
            reason += (reason.empty() ? "" : "; ") + text;
        }
    }
    FrameNoteFailure(ctx, reason, static_cast<int>(faults));
    return false;
}

TestFrameSpec PhaseFrame(std::uint16_t command, const char* caption, const char* successText)
{
    TestFrameSpec frame;
    frame.label = TResultLabel::STSensor;
    frame.name = "Проверка шлейфов";
    frame.okEnabled = false;
    frame.startCommand = command;
    frame.acceptStyle = AcceptStyle::Silent;
    frame.dialogText = "\nВыполняется операция... ";
    frame.dialogCaption = caption;
    frame.pumpAfterShow = false;
    frame.pollPauseMs = 50;
    frame.successText = successText;
    frame.okAnswerPasses = false;  // the unit measures; an answer only stops it
    frame.judgeDone = [text = frame.successText](StationContext& c, std::uint32_t status) {
        return JudgeLoops(c, text, status);
    };
    return frame;
}

// One phase: started, and when accepted waited for. The pump flag stays set after it,
// as the test goes on with the next phase.
bool RunPhase(StationContext& ctx, const TestFrameSpec& frame, bool acceptOnlyWithoutAnswer)
{
    const bool accepted = FrameStart(ctx, frame);
    // An answer to the first phase leaves the second one started but not waited for.
    if (!accepted || (acceptOnlyWithoutAnswer && ctx.state.FAbortRequested != 0))
        return false;
    FrameShowDialog(ctx, frame);
    EnableAllActions(ctx.shell, false);
    const bool passed = FramePoll(ctx, frame);
    FrameHideDialog(ctx, true);
    return passed;
}

}  // namespace

void ActTSensorExecute(StationContext& ctx)
{
    // Low byte of the command: bit 0 the 2.2 kOhm phase, bit 1 the cyclic variant.
    const bool cyclicAtStart = ctx.shell.Settings().CBCycles;
    const TestFrameSpec zeroOhm = PhaseFrame(cyclicAtStart ? 0x1502 : 0x1500, "Проверка шлейфов 0 Ом",
                                             "Проверка 0 Ом завершена успешно");

    FrameBegin(ctx, zeroOhm);
    FrameGuarded(ctx, zeroOhm, [&] {
        FramePrologue(ctx, zeroOhm);
        ctx.stand.StandSetLoops0Ohm(true);
        const bool zeroPassed = RunPhase(ctx, zeroOhm, false);
        ctx.stand.StandSetLoops0Ohm(false);

        const bool cyclic = cyclicAtStart || ctx.shell.Settings().CBCycles;
        const TestFrameSpec kiloOhm = PhaseFrame(cyclic ? 0x1503 : 0x1501, "Проверка шлейфов 2.2 кОм",
                                                 "Проверка 2.2 кОм завершена успешно");
        const bool kiloPassed = RunPhase(ctx, kiloOhm, true);
        ctx.state.FPumpMessages = false;
        return zeroPassed && kiloPassed;
    });
    EnableAllActions(ctx.shell, true);
}
