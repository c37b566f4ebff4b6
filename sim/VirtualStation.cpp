#include "VirtualStation.h"

#include <string>

VirtualStation::VirtualStation(const Scenario& scenario) : unit(clock, scenario.unit)
{
    if (scenario.realProgrammer)
        serialPorts = &realPorts_;
    // Whichever port the settings name, the simulated programmer is there.
    for (int n = 1; n <= 8; ++n)
        ports.Attach("COM" + std::to_string(n), programmer);
}
