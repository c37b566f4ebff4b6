#include "PowerLineTransmission.h"

#include "procedures/PowerLineAdjustment.h"
#include "stand/NetController.h"

std::optional<std::string> TransmissionLink::Request(bool answered)
{
    // Only an unbroken run changes the state: one outcome against it starts the count again.
    if (answered == up_) {
        inARow_ = 0;
        return std::nullopt;
    }
    if (++inARow_ <= 2)
        return std::nullopt;
    up_ = answered;
    inARow_ = 0;
    return up_ ? "Связь с УОО установлена" : "Связь с УОО потеряна";
}

void ActTRPNetExecute(StationContext& ctx)
{
    PowerLineAdjustment adjustment;
    adjustment.name = "Настройка передачи по сети";
    adjustment.dialogText = "\nПроисходит передача в сеть";
    adjustment.dialogCaption = "Настройка передачи в сеть";
    adjustment.loop = [&] {
        TransmissionLink link;
        for (;;) {
            // A reply of 0 cannot be told from none: both count as lost.
            const bool answered = ctx.net.NetRequest(0x0100) != 0;
            if (const auto line = link.Request(answered))
                ctx.shell.LogLine(*line);
            if (AdjustmentAborted(ctx)) {
                ctx.notes.adjustmentOutcome += link.Up() ? ", связь была установлена" : ", связи не было";
                return;
            }
            ctx.clock.Sleep(50);
        }
    };
    RunPowerLineAdjustment(ctx, adjustment);
}
