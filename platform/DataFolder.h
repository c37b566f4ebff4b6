#pragma once
#include <string>

// The program's own data folder: $XDG_DATA_HOME/Kelvorn/TestPN420, by default
// ~/.local/share/Kelvorn/TestPN420; on Windows Kelvorn\TestPN420 in the user's local
// application data (%LOCALAPPDATA%), or, for the tests, the folder TESTPN_DATA_FOLDER names.
std::string StationDataFolder();
