#include "LineTest.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"
#include "stand/Stand.h"
#include "uoo/UooChannel.h"

namespace {

// Full changes of the telephone relay (a rise, then a fall) the phase must see.
constexpr int kChangesNeeded = 5;
// Turns of the loop allowed without a change, the one that finds none included; with
// the pause that is about two and a half seconds per edge.
constexpr int kTurnsPerEdge = 50;
constexpr std::uint32_t kTurnPauseMs = 50;
// Why the relay phase fails: the relay stayed at one level too long.
constexpr const char* kRelayStuck = "нет изменения уровня";

// The unit works its telephone relay and is not polled meanwhile: the station watches
// the level the relay gives the stand. A level already high at the start is the first
// rise. The start reply's done bit is not looked at (docs/decisions.md).
bool WatchPhoneRelay(StationContext& ctx, const TestFrameSpec& frame)
{
    bool awaitingHigh = true;
    int changes = 0;
    int countdown = kTurnsPerEdge;
    for (;;) {
        // No exchange runs in this loop, so the operator's answer is seen here.
        if (ctx.state.FPumpMessages)
            ctx.shell.ProcessMessages();
        if (ctx.state.FAbortRequested != 0)
            return FrameAnswer(ctx, frame);
        if (--countdown == 0) {
            ctx.uoo.UooAbort(false);
            ctx.shell.LogLine(kRelayStuck);
            FrameNoteFailure(ctx, kRelayStuck, std::nullopt);
            return false;
        }
        const bool high = ctx.stand.StandReadPhoneRelay();
        if (awaitingHigh && high) {
            awaitingHigh = false;
            countdown = kTurnsPerEdge;
        } else if (!awaitingHigh && !high) {
            awaitingHigh = true;
            countdown = kTurnsPerEdge;
            if (++changes == kChangesNeeded)
                return true;
        }
        ctx.clock.Sleep(kTurnPauseMs);
    }
}

}  // namespace

void ActTLineExecute(StationContext& ctx)
{
    TestFrameSpec voltage;
    voltage.label = TResultLabel::STLine;
    voltage.name = "Проверка телефонной линии";
    voltage.okEnabled = false;
    voltage.startCommand = ctx.shell.Settings().CBCycles ? 0x2501 : 0x2500;
    voltage.acceptStyle = AcceptStyle::Raising;
    voltage.dialogText = "\nПроверяю контроль линейного напряжения... ";
    voltage.dialogCaption = "Проверка телефонной линии";
    voltage.pumpAfterShow = false;
    voltage.pollPauseMs = 50;
    voltage.successText.clear();   // a good line voltage leads on to the relay, silently
    voltage.okAnswerPasses = false;  // OK stays disabled; any answer stops the test

    TestFrameSpec relay = voltage;
    relay.startCommand = 0x4100;
    relay.dialogText = "Проверка телефонного реле.";

    ctx.state.FAbortRequested = 0;
    EnableAllActions(ctx.shell, false);
    FrameGuarded(ctx, voltage, [&] {
        FramePrologue(ctx, voltage);
        FrameStart(ctx, voltage);
        ctx.shell.SetAbortOkEnabled(false);
        FrameShowDialog(ctx, voltage);
        const bool voltagePassed = FramePoll(ctx, voltage);
        FrameHideDialog(ctx);
        if (!voltagePassed)
            return false;

        FrameStart(ctx, relay);
        ctx.shell.SetAbortOkEnabled(false);
        FrameShowDialog(ctx, relay);
        const bool relayPassed = WatchPhoneRelay(ctx, relay);
        // The relay operation runs until it is stopped, whichever way the loop ended.
        ctx.uoo.UooAbort(true);
        FrameHideDialog(ctx);
        if (relayPassed)
            ctx.shell.LogLine("Операция завершена успешно");
        return relayPassed;
    });
    EnableAllActions(ctx.shell, true);
}
