#pragma once
// What the two power-line adjustments ("Технологические проверки") share: the controller
// keeps the unit busy until the operator presses "Прервать" while the unit is tuned by
// hand. No verdict, no label, no failure count; an error is shown in its message box.
#include "context/StationContext.h"

#include <functional>
#include <string>

struct PowerLineAdjustment {
    std::string name;  // for the banner
    // Runs before the controller is set up (the reception's attenuation).
    std::function<void()> beforeController;
    std::string dialogText;
    std::string dialogCaption;
    // The adjustment's own loop; it returns once the operator has aborted.
    std::function<void()> loop;
    // Switches the stand's outputs back at the very end, once the actions are enabled
    // again, whichever way the adjustment ends (the reception's attenuation).
    std::function<void(StationContext&)> atEnd;
};

// Banner, controller set up, the unit's own operation stopped, the dialog shown, the loop,
// the dialog hidden; the actions enabled again and the outputs switched back on every way
// out (an error of another class, passing on to the caller, switches the outputs only).
void RunPowerLineAdjustment(StationContext& ctx, const PowerLineAdjustment& adjustment);

// When the operator has answered the dialog: the unit is stopped (logged) and true returned.
bool AdjustmentAborted(StationContext& ctx);
