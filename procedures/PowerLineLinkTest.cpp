#include "PowerLineLinkTest.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"
#include "procedures/TestLimits.h"
#include "stand/NetController.h"
#include "stand/Stand.h"

#include <string>

namespace {

constexpr std::uint16_t kRequest = 0x0100;
constexpr int kPackets = kLinkTestPackets;
constexpr int kFullSignalPackets = 20;
constexpr int kMostErrors = kLinkTestMostLost;
constexpr std::uint32_t kSettleMs = 750;

void SwitchAttenuationOut(StationContext& ctx)
{
    ctx.stand.StandSetAttenuation(false);
    ctx.clock.Sleep(kSettleMs);
}

TestFrameSpec LinkFrame()
{
    TestFrameSpec frame;
    frame.label = TResultLabel::STNet;
    frame.name = "Проверка связи по сети питания";
    frame.okEnabled = false;
    frame.dialogText = "\nВыполняется операция...";
    frame.dialogCaption = "Проверка связи по сети питания";
    // The requests go through the network controller; the unit is left alone.
    frame.abortUnitFirst = false;
    return frame;
}

bool RunLinkTest(StationContext& ctx, const TestFrameSpec& frame)
{
    Shell& shell = ctx.shell;
    StationState& state = ctx.state;
    FramePrologue(ctx, frame);
    ctx.net.NetReadVersion();
    ctx.net.NetInit();
    ctx.clock.Sleep(kSettleMs);
    ctx.stand.StandSetAttenuation(false);

    shell.SetAbortOkEnabled(frame.okEnabled);
    FrameShowDialog(ctx, frame);

    int sent = 0;
    int errors = 0;
    do {
        ++sent;
        const std::uint16_t reply = ctx.net.NetRequest(kRequest);
        // The count shown is the one before this packet's loss, as the operator has always seen it.
        shell.SetAbortInfo("\nПослано пакетов: " + std::to_string(sent) + "\nОшибок: " + std::to_string(errors));
        if (reply == 0)
            ++errors;
        if (state.FAbortRequested != 0) {
            // The answer only stops the requests; the count decides the verdict.
            FrameAnswer(ctx, frame);
            break;
        }
        ctx.clock.Sleep(50);
        if (sent == kFullSignalPackets) {
            ctx.stand.StandSetAttenuation(true);
            shell.LogLine("Включаю ослабление");
            ctx.clock.Sleep(500);
        }
    } while (sent < kPackets);
    FrameHideDialog(ctx);

    shell.LogLine("Всего послано " + std::to_string(sent) + " пакетов");
    shell.LogLine("Зафиксировано " + std::to_string(errors) + " ошибок");
    ctx.notes.packetsSent = sent;
    ctx.notes.packetsLost = errors;
    const bool passed = errors <= kMostErrors && sent == kPackets;
    // Stopped by the operator, the count is not why it failed.
    if (!passed && sent != kPackets)
        ctx.notes.reason = "Операция прекращена";
    if (passed)
        shell.LogLine("Операция завершена успешно");
    return passed;
}

}  // namespace

void ActTNetExecute(StationContext& ctx)
{
    TestFrameSpec frame = LinkFrame();
    // The attenuation goes out at the very end, whichever way the test ends; an error of
    // another class, passing on to the caller, takes it out on its way.
    frame.cleanup = SwitchAttenuationOut;
    CleanupOnExit attenuationOut(ctx, frame);

    EnableAllActions(ctx.shell, false);
    ctx.state.FAbortRequested = 0;
    bool ended = false;
    FrameGuarded(ctx, frame, [&] {
        const bool passed = RunLinkTest(ctx, frame);
        ended = true;
        return passed;
    });
    // After an error's message box the attenuation goes out before the actions come back.
    if (!ended)
        SwitchAttenuationOut(ctx);
    EnableAllActions(ctx.shell, true);
}
