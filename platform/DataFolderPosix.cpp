/*
 * Derives the data folder's path from environment variables without creating it.
 */
#include "DataFolder.h"

#include <cstdlib>

std::string StationDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative or empty value counts as unset.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return base + "/Kelvorn/TestPN420";
}
