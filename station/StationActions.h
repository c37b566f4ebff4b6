#pragma once
// The station's own actions besides the tests and the loads.
#include "context/StationContext.h"

// "Выход": closes the main window (the settings are saved on the way).
void ActExitExecute(StationContext& ctx);
// "Параметры...": the settings dialog, then the base address it may have changed.
void ActSetupExecute(StationContext& ctx);

// Takes the parallel-port base address from the settings. A text that is no usable base
// is refused with a message, and the address in use stays (put back into the edit). An
// address at which the driver reaches no port is reported; the station goes on with it.
void TakeLptBaseFromSettings(StationContext& ctx);
