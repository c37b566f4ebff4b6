#pragma once
#include <string>

// The program's own data folder: $XDG_DATA_HOME/Kelvorn/TestPN420, by default
// ~/.local/share/Kelvorn/TestPN420.
std::string StationDataFolder();
