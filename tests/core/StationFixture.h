#pragma once
#include "station/Station.h"
#include "sim/station/VirtualStation.h"
#include "tests/support/ScriptedShell.h"

#include <gtest/gtest.h>

struct StationFixture : ::testing::Test {
    VirtualStation sim;
    ScriptedShell shell;
    Station station{shell, sim.Devices()};

    StationFixture() { shell.Attach(station); }
};
