#include "VirtualStation.h"

#include <string>

VirtualStation::VirtualStation()
{
    // Whichever port the settings name, the simulated programmer is there.
    for (int n = 1; n <= 8; ++n)
        ports.Attach("COM" + std::to_string(n), programmer);
}
