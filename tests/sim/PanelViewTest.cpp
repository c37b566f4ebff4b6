// What the training stand's panel is shown of the virtual station and does to it beyond
// the switches: the unit's lines as it drives them, the packets of the last test apart
// from the session's, a new unit said when the chip changes, a fresh unit on demand, and a
// watched clock's long waits that let the windows live.
#include "sim/station/StationView.h"
#include "station/ActionTable.h"
#include "station/StationRecords.h"
#include "tests/station/RecordFiles.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using enum TActionId;

// The records of each station in a folder of its own, made before the station.
struct OwnFolder {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("panel-view-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    static inline int made = 0;
};

struct PanelStation : OwnFolder, ScenarioStation {
    explicit PanelStation(std::string_view text = "") : ScenarioStation(text, FilesIn(folder)) {}
    ~PanelStation()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    const StationView::Lamp& LampOf(const StationView& view, const std::string& name) const
    {
        const auto at = std::find_if(view.lamps.begin(), view.lamps.end(),
                                     [&name](const StationView::Lamp& l) { return l.name == name; });
        EXPECT_NE(at, view.lamps.end()) << name;
        return *at;
    }
};

// IND stuck high: the Indication test read it high to its end, but the unit drives it
// only while its indication runs. After the test the lamp is dark; the station's last
// reading, high, is told apart.
TEST(PanelView, AnInputLampShowsTheLineAsTheUnitDrivesItNotAsTheStationLastReadIt)
{
    PanelStation s("stand ind stuck high");
    s.station.Execute(ActTIndication);
    const StationView view = ViewOf(s.sim);
    const StationView::Lamp& ind = s.LampOf(view, "IND");
    EXPECT_FALSE(ind.output);
    EXPECT_FALSE(ind.on) << "the unit's indication has ended";
    EXPECT_TRUE(ind.read) << "the station last read it high";
    EXPECT_EQ(s.LampOf(view, "Реле телефона").on, false);
}

// Two link tests losing 30 %: each test's own count, and the session's sum.
TEST(PanelView, ThePacketsOfTheLastTestAreShownApartFromTheSessions)
{
    PanelStation s("network lose share 30%");
    s.station.Execute(ActTNet);
    s.station.Execute(ActTNet);
    const StationView view = ViewOf(s.sim);
    EXPECT_EQ(view.lastTestPacketsSent, 50u);
    EXPECT_EQ(view.lastTestPacketsLost, 15u);
    EXPECT_EQ(view.packetsSent, 100u);
    EXPECT_EQ(view.packetsLost, 30u);
}

TEST(PanelView, ANewScriptSaysWhetherItPutANewUnitOnTheStand)
{
    PanelStation s;
    EXPECT_FALSE(s.sim.Rescript(ParseScenario("network silent")));
    EXPECT_FALSE(s.sim.Rescript(ParseScenario("stand ind stuck low")));
    EXPECT_TRUE(s.sim.Rescript(ParseScenario("eeprom erased")));
    EXPECT_FALSE(s.sim.Rescript(ParseScenario("eeprom erased\nnetwork silent")));
    EXPECT_TRUE(s.sim.Rescript(ParseScenario("")));
}

// After a working-firmware load and a link test, a fresh unit: test firmware, locked,
// a valid settings block, and nothing counted.
TEST(PanelView, AFreshUnitComesAsAUnitComesWithNothingCounted)
{
    PanelStation s;
    s.station.Execute(ActTNet);
    s.station.Execute(ActPN420);
    StationView view = ViewOf(s.sim);
    ASSERT_EQ(view.firmware, "рабочая");
    ASSERT_GT(view.packetsSent, 0u);
    ASSERT_GT(view.programmerCommands, 0u);

    s.sim.PutFreshUnit();
    view = ViewOf(s.sim);
    EXPECT_EQ(view.firmware, "тестовая");
    EXPECT_TRUE(view.locked);
    EXPECT_TRUE(view.settingsValid);
    EXPECT_EQ(view.packetsSent, 0u);
    EXPECT_EQ(view.lastTestPacketsSent, 0u);
    EXPECT_EQ(view.programmerCommands, 0u);
    s.station.Execute(ActTGeneric);
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STGeneric), "Верно") << "the fresh unit answers its tests";
}

// A watched station's long wait lets the windows live: the program is called back at
// least every slice, and the virtual time has moved on with each.
TEST(PacedClock, ALongWaitCallsBackEverySliceWithTheTimeMovedOn)
{
    VirtualClock clock(1'000'000'000);  // a nanosecond's tick: the times read exactly
    std::vector<std::int64_t> seen;
    clock.SetRealTimePacing(true, [&] { seen.push_back(clock.Now()); });
    clock.Sleep(120);
    EXPECT_EQ(seen, (std::vector<std::int64_t> {50'000'000, 100'000'000, 120'000'000}));
    EXPECT_EQ(clock.Now(), 120'000'000);
    clock.Sleep(0);
    EXPECT_EQ(seen.size(), 3u) << "no wait, no call";
}

// The faults in force, as the records name them: the device statements as written, without
// their comments, the operator's, the calendar and the station's name left out; a switch's
// change shows at once.
TEST(PanelView, TheFaultsInForceAreTheScenariosDeviceStatements)
{
    PanelStation s("# a slow unit\ncalendar 2026-12-15 08:00:00\nstand ind stuck high   # lamp\r\n"
                   "operator progress cancel\n  Network lose every 10\n");
    EXPECT_EQ(s.sim.FaultsInForce(), "stand ind stuck high; Network lose every 10");
    EXPECT_EQ(s.sim.Devices().faultsInForce(), s.sim.FaultsInForce());
    s.sim.Rescript(ParseScenario("receiver absent\n"));
    EXPECT_EQ(s.sim.FaultsInForce(), "receiver absent");
    s.sim.Rescript(ParseScenario("operator message no\n"));
    EXPECT_EQ(s.sim.FaultsInForce(), "нет");
}

// Every journal record of the virtual station names the faults in force when it ended.
TEST(PanelView, EachJournalRecordNamesTheFaultsInForceWhenItEnded)
{
    using namespace records_test;
    PanelStation s("stand ind stuck high\nnetwork silent # a dead controller\n");
    s.station.Execute(ActTIndication);
    s.sim.Rescript(ParseScenario(""));
    s.station.Execute(ActTIndication);
    const Lines files = FileNames(s.folder / "journal");
    ASSERT_EQ(files.size(), 1u);
    const auto records = ParseJournal(Contents(s.folder / "journal" / files.front()));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ(records->at(0).back(), "Неисправности стенда");
    EXPECT_EQ(records->at(0).size(), kJournalColumns.size());
    EXPECT_EQ(records->at(1).back(), "stand ind stuck high; network silent");
    EXPECT_EQ(records->at(1).at(4), "Ошибка");
    EXPECT_EQ(records->at(2).back(), "нет");
    EXPECT_EQ(records->at(2).at(4), "Верно");
}

}  // namespace
