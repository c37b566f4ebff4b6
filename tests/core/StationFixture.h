#pragma once
#include "station/Station.h"
#include "sim/station/VirtualStation.h"
#include "tests/support/ScriptedShell.h"

#include <gtest/gtest.h>

struct StationFixture : ::testing::Test {
    VirtualStation sim;
    ScriptedShell shell;
    Station station{shell, sim.Devices()};

    StationFixture()
    {
        sim.stand.SetRecording(true);  // the tests look at what the station did to the port
        shell.Attach(station);
    }
};
