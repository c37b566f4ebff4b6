#pragma once
// The two firmware loads: the test firmware, after the unit's EEPROM settings were
// read and kept, and the working firmware, with those settings (or the factory ones)
// written back and the chip locked on request.
#include "core/Shell.h"
#include "station/StationContext.h"

// "Загрузка Probe20".
void ActProbe20Execute(StationContext& ctx);
// "Загрузка PN420".
void ActPN420Execute(StationContext& ctx);
// Progress of the programmer's long operations on the window's progress bar.
void AVRLoaderAVRProgress(Shell& shell, int maxPosition, int curPosition);
