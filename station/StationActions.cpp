#include "StationActions.h"

#include "core/LptAddress.h"
#include "stand/Stand.h"

void ActExitExecute(StationContext& ctx)
{
    ctx.shell.CloseMainWindow();
}

void ActSetupExecute(StationContext& ctx)
{
    ctx.shell.ShowSetupModal();
    TakeLptBaseFromSettings(ctx);
}

void TakeLptBaseFromSettings(StationContext& ctx)
{
    const std::string text = ctx.shell.Settings().EdLPT;
    if (const auto base = ParseLptAddress(text)) {
        ctx.state.FLptBase = *base;
        // Without a port at the address every stand read gives 0xFF and every write is
        // lost, so each test would fail for a reason the operator could not see.
        if (!ctx.stand.StandPortPresent())
            ctx.shell.MessageBox(LptPortMissing(ctx.state.FLptBase), "Ошибка", TMsgIcon::Error);
        return;
    }
    ctx.shell.MessageBox(LptAddressRefusal(text, ctx.state.FLptBase), "Ошибка", TMsgIcon::Error);
    ctx.shell.SetLptText(LptAddressText(ctx.state.FLptBase));
}
