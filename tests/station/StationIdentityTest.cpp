// Who and what runs the station, as its records name it: what the devices bring, else
// the system's host and user names and the build's version.
#include "platform/StationIdentity.h"
#include "station/RealStation.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// The system's answers, asked here the plain way.
std::string HostName()
{
    char name[256] = {};
    // The length passed leaves out the last byte of the zeroed buffer, so the name stays
    // terminated even if it is cut short. A failed call gives an empty string.
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

std::string UserName()
{
    // The effective user's account entry comes first, and USER counts just where there is no such
    // entry or it has no name. With neither, the answer is empty, not a null pointer.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

TEST(StationIdentity, IsTheSystemsHostAndUserName)
{
    EXPECT_EQ(StationHostName(), HostName());
    EXPECT_EQ(StationUserName(), UserName());
    // Two empty names would pass the comparison above, so the host name must also hold something.
    EXPECT_FALSE(StationHostName().empty());
}
#endif

TEST(StationIdentity, TheVersionIsOneWordOfTheBuild)
{
    const std::string version = ProgramVersion();
    ASSERT_FALSE(version.empty());
    // npos means that no character lies outside the set. A space, a semicolon or a line break
    // would fail here.
    EXPECT_EQ(version.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._+-"),
              std::string::npos)
        << version;
}

TEST(StationIdentity, TheRealStationGetsItFromTheSystemWithoutWiring)
{
    RealStation real;
    const StationDevices devices = real.Devices();
    // The devices bring no station name of their own, so the names checked below must have been
    // filled in by Station while it was built from them.
    EXPECT_EQ(devices.identity.station, "");
    ScriptedShell shell;
    Station station(shell, devices);
    const StationIdentity& id = station.Devices().identity;
    EXPECT_EQ(id.station, StationHostName());
    EXPECT_EQ(id.operatorName, StationUserName());
    EXPECT_EQ(id.programVersion, ProgramVersion());
}

TEST(StationIdentity, EveryRecordCarriesItAndTheDevicesWordWins)
{
    // The scenario's word replaces the station name alone: with "station bench-2" the operator and
    // the version are still expected from the system and the build.
    const struct {
        const char* scenario;
        std::string station;
    } cases[] = {
        {"", StationHostName()},
        {"station bench-2", "bench-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        ScenarioStation s(c.scenario);
        std::vector<VerdictRecord> records;
        s.station.AddRecordListener([&records](const VerdictRecord& r) { records.push_back(r); });
        s.station.Execute(TActionId::ActTGeneric);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].station, c.station);
        EXPECT_EQ(records[0].operatorName, StationUserName());
        EXPECT_EQ(records[0].programVersion, ProgramVersion());
        // The run's identifier is built on the same name, so for the second case it must begin
        // with "bench-2-", not with the host name.
        EXPECT_TRUE(records[0].unitRun.starts_with(c.station + "-")) << records[0].unitRun;
    }
}

}  // namespace
