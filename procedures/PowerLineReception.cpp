/*
 * Streams words to the unit for tuning its reception, handing the setup, the endless sending loop
 * and the final switch-back to the shared adjustment runner as callbacks.
 */
#include "PowerLineReception.h"

#include "procedures/PowerLineAdjustment.h"
#include "stand/NetController.h"
#include "stand/Stand.h"

void ActRXPNetExecute(StationContext& ctx)
{
    // Read once, so a change of the setting during the run does not alter this run.
    const bool reduce = ctx.shell.Settings().CBNetReduce;
    PowerLineAdjustment adjustment;
    adjustment.name = "Настройка приема по сети";
    adjustment.beforeController = [&] { ctx.stand.StandSetAttenuation(reduce); };
    adjustment.dialogText = "\nНастройте приемный фильтр по максимуму принимаемого сигнала";
    adjustment.dialogCaption = "Настройка приема по сети";
    adjustment.loop = [&] {
        // Two plain words first, then 55nn with nn counting round.
        ctx.net.NetSend(0x5500);
        ctx.net.NetSend(0x5500);
        for (unsigned counter = 0;; ++counter) {
            // The remainder keeps the high byte at 55: counter 256 sends 0x5500 again, not 0x5600.
            ctx.net.NetSend(static_cast<std::uint16_t>(0x5500 + counter % 256));
            if (AdjustmentAborted(ctx))
                return;
            ctx.clock.Sleep(300);
        }
    };
    adjustment.atEnd = [](StationContext& c) { c.stand.StandSetAttenuation(false); };
    RunPowerLineAdjustment(ctx, adjustment);
}
