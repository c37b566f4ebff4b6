#include "PowerLineLinkTest.h"

#include "core/ShellOps.h"
#include "procedures/TestFrame.h"
#include "stand/NetController.h"
#include "stand/Stand.h"
#include "uoo/UooChannel.h"

#include <string>

namespace {

constexpr std::uint16_t kRequest = 0x0100;
constexpr int kPackets = 50;
constexpr int kFullSignalPackets = 20;
constexpr int kMostErrors = 10;
constexpr std::uint32_t kSettleMs = 750;

void SwitchAttenuationOut(StationContext& ctx)
{
    ctx.stand.StandSetAttenuation(false);
    ctx.clock.Sleep(kSettleMs);
}

void RunLinkTest(StationContext& ctx)
{
    Shell& shell = ctx.shell;
    StationState& state = ctx.state;
    FrameStart(ctx, TResultLabel::STNet, "Проверка связи по сети питания");
    ctx.net.NetReadVersion();
    ctx.net.NetInit();
    ctx.clock.Sleep(kSettleMs);
    ctx.stand.StandSetAttenuation(false);

    shell.SetAbortOkEnabled(false);
    ShowProgress(ctx, "\nВыполняется операция...", "Проверка связи по сети питания");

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
            ctx.uoo.UooAbort(false);
            break;
        }
        ctx.clock.Sleep(50);
        if (sent == kFullSignalPackets) {
            ctx.stand.StandSetAttenuation(true);
            shell.LogLine("Включаю ослабление");
            ctx.clock.Sleep(500);
        }
    } while (sent < kPackets);
    HideProgress(ctx);

    shell.LogLine("Всего послано " + std::to_string(sent) + " пакетов");
    shell.LogLine("Зафиксировано " + std::to_string(errors) + " ошибок");
    const bool passed = errors <= kMostErrors && sent == kPackets;
    if (passed)
        shell.LogLine("Операция завершена успешно");
    GiveVerdict(ctx, TResultLabel::STNet, passed);
}

}  // namespace

void ActTNetExecute(StationContext& ctx)
{
    EnableAllActions(ctx.shell, false);
    ctx.state.FAbortRequested = 0;
    if (!RunUnderFrameHandler(ctx, TResultLabel::STNet, [&] { RunLinkTest(ctx); }))
        SwitchAttenuationOut(ctx);
    EnableAllActions(ctx.shell, true);
    SwitchAttenuationOut(ctx);
}
