// The virtual station's demonstration firmware lives in a temporary folder of its own
// while the station runs, and the folder goes with the station: a test run (hundreds of
// stations) or a day of training leaves no folders behind.
#include "platform/Utf8Path.h"
#include "sim/scenario/Scenario.h"
#include "sim/station/VirtualStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(DemoFirmwareFolder, HoldsBothLoadsWhileTheStationRunsAndGoesWithIt)
{
    auto first = std::make_unique<VirtualStation>();
    auto second = std::make_unique<VirtualStation>();
    const fs::path folder = PathFromUtf8(first->files.fallbackProbe20).parent_path();
    const fs::path other = PathFromUtf8(second->files.fallbackProbe20).parent_path();
    ASSERT_FALSE(first->files.fallbackProbe20.empty());
    EXPECT_EQ(PathFromUtf8(first->files.fallbackPN420).parent_path(), folder);
    EXPECT_NE(folder, other) << "each station has its own";
    EXPECT_TRUE(folder.filename().string().starts_with("testpn420-demo")) << folder;
    EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(first->files.fallbackProbe20)));
    EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(first->files.fallbackPN420)));

    first.reset();
    EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_TRUE(fs::exists(other)) << "the other station's folder stays while it runs";
    second.reset();
    EXPECT_FALSE(fs::exists(other)) << other;
}

}  // namespace
