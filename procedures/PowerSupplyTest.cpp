#include "PowerSupplyTest.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"
#include "stand/NetController.h"
#include "stand/Stand.h"
#include "uoo/UooChannel.h"

#include <optional>

namespace {

constexpr std::uint32_t kRelaySettleMs = 750;
constexpr std::uint32_t kProbePauseMs = 50;
constexpr std::uint16_t kSupplyCheck = 0x3900;

const char* const kMeasurePrompt =
    "Включено реле 'Нагрузка 12В'. \nИзмерьте напряжения на клемме '12В', оно должно быть в пределах 11-12.5 В."
    "Измерьте напряжения в контрольной точке КТ1, оно должно быть в пределах 4.4-4.6 В.";
const char* const kSwitchOffPrompt =
    "Включите внешний блок питания, установите напряжение на нем 3В и выключите питание УОО";
const char* const kSwitchOnPrompt = "\nДождавшись звукового сигнала, включите питание УОО";
const char* const kNoSwitchingOff = "Выключение питания не обнаруживается";
const char* const kInterrupted = "Операция прервана";

// How a variant came out: its fail flag, or an early end of revision 5 (a failure too). An
// early end tells the operator why: before its verdict shows, or, where the operator
// stopped the test, once it shows; the load relay of the measurement is switched off only
// after that.
struct Outcome {
    enum Kind { Passed, Failed, EndedEarly } kind = Failed;
    const char* afterVerdict = nullptr;  // logged once the verdict shows
    bool loadOffAfterVerdict = false;
};

// An early end that the log tells before the verdict; the relay is off already.
Outcome EndEarly(StationContext& ctx, const char* logLine, std::optional<int> resultCode)
{
    ctx.shell.LogLine(logLine);
    FrameNoteFailure(ctx, logLine, resultCode);
    return {Outcome::EndedEarly};
}

// The operator stopped the test: the verdict first, then the log's word on it.
Outcome EndInterrupted(StationContext& ctx, bool loadStillOn)
{
    FrameNoteFailure(ctx, kInterrupted, std::nullopt);
    return {Outcome::EndedEarly, kInterrupted, loadStillOn};
}

// Waits while the controller's answers say the unit's supply is `on`; two probes in a row
// must say otherwise to end the wait. False when the operator aborted meanwhile.
bool WaitWhileSupply(StationContext& ctx, bool on)
{
    for (;;) {
        bool answered = ctx.net.NetProbe();
        if (answered != on)
            answered = ctx.net.NetProbe();
        if (answered != on)
            return true;
        if (ctx.state.FAbortRequested != 0)
            return false;
        ctx.shell.ProcessMessages();
        ctx.clock.Sleep(kProbePauseMs);
    }
}

Outcome RunRevision5(StationContext& ctx)
{
    Shell& shell = ctx.shell;
    if (!shell.Settings().CBNoQuestion) {
        shell.SetAbortInfo(kMeasurePrompt);
        shell.SetAbortOkEnabled(true);
        shell.SetAbortOkCaption("Верно");
        const int answer = shell.ShowAbortModal();
        shell.SetAbortOkCaption("OK");
        if (answer != mrOk)
            return EndInterrupted(ctx, true);
    }
    ctx.state.FAbortRequested = 0;
    shell.SetAbortOkEnabled(false);
    ctx.stand.StandSetLoad12V(false);
    ctx.clock.Sleep(kRelaySettleMs);

    TestFrameSpec check;
    check.startCommand = kSupplyCheck;
    check.acceptStyle = AcceptStyle::Raising;
    check.alsoAccept = [](std::uint32_t reply) { return (reply & kUooSupplyFlag) != 0; };
    check.dialogText = kSwitchOffPrompt;
    check.dialogCaption = "Проверка источника питания";
    FrameStart(ctx, check);

    // A unit that reports the end at once has not seen any supply at all.
    if (const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true); status & kUooDone)
        return EndEarly(ctx, "Наличие питания не обнаруживается", static_cast<int>(status & 0xFF));

    FrameShowDialog(ctx, check);
    bool waited = WaitWhileSupply(ctx, true);
    if (waited) {
        shell.HideAbort();
        shell.SetAbortInfo(kSwitchOnPrompt);
        shell.ShowAbort();
        waited = WaitWhileSupply(ctx, false);
    }
    FrameHideDialog(ctx);
    if (!waited)
        return EndInterrupted(ctx, false);

    const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);
    const bool done = (status & kUooDone) != 0;
    const std::uint32_t result = status & 0xFF;
    bool failed = false;
    if (!done || (status & kUooSupplyFlag) != 0) {
        shell.LogLine(kNoSwitchingOff);
        failed = true;
    }
    if (result != 0) {
        shell.LogLine(UooChannel::UooErrorText(result));
        failed = true;
    }
    // The unit's own result, where it gave one, says more than the station's check; a
    // low byte of a status that is not done is no result.
    const std::optional<int> code = done ? std::optional<int>(static_cast<int>(result)) : std::nullopt;
    if (!failed)
        FrameNoteEnd(ctx, result);
    else if (done && result != 0)
        FrameNoteFailure(ctx, UooChannel::UooErrorText(result), code);
    else
        FrameNoteFailure(ctx, kNoSwitchingOff, code);
    return {failed ? Outcome::Failed : Outcome::Passed};
}

// One voltage check of revision 6, under the load; false when it failed or was aborted.
bool RunVoltageCheck(StationContext& ctx, std::uint16_t word, const char* text)
{
    TestFrameSpec check;
    check.okEnabled = false;
    check.startCommand = word;
    check.acceptStyle = AcceptStyle::Silent;
    check.dialogText = text;
    check.dialogCaption = "Проверка напряжений питания";
    check.pollPauseMs = 50;
    check.okAnswerPasses = false;  // the unit measures; an answer only stops the check

    ctx.shell.SetAbortOkEnabled(check.okEnabled);
    FrameShowDialog(ctx, check);
    const bool passed = FrameStart(ctx, check) && FramePoll(ctx, check);
    FrameHideDialog(ctx);
    return passed;
}

Outcome RunRevision6(StationContext& ctx)
{
    // The second check runs also after a failed or aborted first one.
    const bool first = RunVoltageCheck(ctx, 0x4500, "\nПроверяю напряжение 11,4В... ");
    const bool second = RunVoltageCheck(ctx, 0x4501, "\nПроверяю напряжение 12,0В... ");
    return {first && second ? Outcome::Passed : Outcome::Failed};
}

}  // namespace

void ActTPowerExecute(StationContext& ctx)
{
    Shell& shell = ctx.shell;
    Outcome outcome;
    TestFrameSpec frame;
    frame.label = TResultLabel::STPower;
    frame.name = "Проверка источника питания";
    // The load relay goes off before an error's message box, so it does not stay on while
    // the box waits.
    frame.beforeErrorBox = [](StationContext& c) {
        c.stand.StandSetLoad12V(false);
        c.clock.Sleep(kRelaySettleMs);
    };
    // And at the end, whichever way the test ends, an error of another class included; an
    // early end has switched the relay off already, or does so once its verdict shows.
    frame.cleanup = [&outcome](StationContext& c) {
        if (outcome.kind == Outcome::EndedEarly && !outcome.loadOffAfterVerdict)
            return;
        c.stand.StandSetLoad12V(false);
        c.clock.Sleep(kRelaySettleMs);
    };

    EnableAllActions(shell, false);
    ctx.state.FAbortRequested = 0;

    {
        CleanupOnExit loadOff(ctx, frame);
        FrameGuarded(ctx, frame, [&] {
            FramePrologue(ctx, frame);
            shell.SetAbortCaption("Проверка источника питания");
            ctx.stand.StandSetLoad12V(true);
            ctx.clock.Sleep(kRelaySettleMs);

            const StationSettings settings = shell.Settings();
            if (settings.RbRev5) {
                outcome = RunRevision5(ctx);
            } else if (settings.RbRev6) {
                outcome = RunRevision6(ctx);
            } else {
                // Nothing was checked: the unit must not leave the station as passed.
                shell.LogLine("Не выбран тип PN410R в параметрах: проверка не выполнена");
                outcome = {Outcome::Failed};
            }
            return outcome.kind == Outcome::Passed;
        });
        if (outcome.afterVerdict)
            shell.LogLine(outcome.afterVerdict);
        if (outcome.loadOffAfterVerdict) {
            ctx.stand.StandSetLoad12V(false);
            outcome.loadOffAfterVerdict = false;
        }
    }
    // The actions come back after every end, the early ones included, so that a check-all
    // sequence goes on with the next test.
    EnableAllActions(shell, true);
}
