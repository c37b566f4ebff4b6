#include "PowerSupplyTest.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"
#include "stand/NetController.h"
#include "stand/Stand.h"
#include "uoo/UooChannel.h"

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

// How a variant came out: its fail flag, or an early end (a failure too, with the relay off already).
enum class Outcome { Passed, Failed, EndedEarly };

// An early end of the revision 5 variant: it fails the test, and the relay is off already.
Outcome EndEarly(StationContext& ctx, const char* logLine)
{
    ctx.shell.LogLine(logLine);
    return Outcome::EndedEarly;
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
        if (answer != mrOk) {
            ctx.stand.StandSetLoad12V(false);
            return EndEarly(ctx, "Операция прервана");
        }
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
    if (ctx.uoo.UooCommand(kUooPoll, true) & kUooDone)
        return EndEarly(ctx, "Наличие питания не обнаруживается");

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
        return EndEarly(ctx, "Операция прервана");

    const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);
    if (status & kUooDone)
        ctx.notes.unitResultCode = static_cast<int>(status & 0xFF);
    bool failed = false;
    if ((status & kUooDone) == 0 || (status & kUooSupplyFlag) != 0) {
        shell.LogLine("Выключение питания не обнаруживается");
        failed = true;
    }
    if ((status & 0xFF) != 0) {
        shell.LogLine(UooChannel::UooErrorText(status & 0xFF));
        failed = true;
    }
    return failed ? Outcome::Failed : Outcome::Passed;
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
    return first && second ? Outcome::Passed : Outcome::Failed;
}

}  // namespace

void ActTPowerExecute(StationContext& ctx)
{
    Shell& shell = ctx.shell;
    Outcome outcome = Outcome::Failed;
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
    // early end has switched the relay off already.
    frame.cleanup = [&outcome](StationContext& c) {
        if (outcome == Outcome::EndedEarly)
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
                outcome = Outcome::Failed;
            }
            return outcome == Outcome::Passed;
        });
    }
    // The actions come back after every end, the early ones included, so that a check-all
    // sequence goes on with the next test.
    EnableAllActions(shell, true);
}
