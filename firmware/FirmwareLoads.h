#pragma once
// The two firmware loads: the test firmware, after the unit's EEPROM settings were
// read and kept, and the working firmware, with those settings (or the factory ones)
// written back and the chip locked on request.
#include "core/Shell.h"
#include "context/StationContext.h"

#include <string>
#include <string_view>

// "Загрузка Probe20". Where the settings ask for it, the unit's number comes first; the
// operator's "Отмена" there cancels the load before any device is touched.
void ActProbe20Execute(StationContext& ctx);
// The unit's number as the records keep it: blanks trimmed, control characters (and
// broken UTF-8) removed; never cut. A number of more than kLongestUnitNumber characters
// is refused at the question and asked for again.
inline constexpr std::size_t kLongestUnitNumber = 64;
std::string CleanUnitNumber(std::string_view text);
// Its length in characters (not bytes).
std::size_t UnitNumberLength(std::string_view number);
// "Загрузка PN420".
void ActPN420Execute(StationContext& ctx);
// Progress of the programmer's long operations on the window's progress bar.
void AVRLoaderAVRProgress(Shell& shell, int maxPosition, int curPosition);
