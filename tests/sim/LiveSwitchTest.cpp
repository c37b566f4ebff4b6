// The training stand's switches on a running virtual station: a scenario handed to
// VirtualStation::Rescript acts from the next command on exactly as the same scenario
// given at start; and the view of the devices, which only looks.
#include "firmware/SettingsBlock.h"
#include "sim/station/StationView.h"
#include "upo/UpoPacket.h"
#include "station/ActionTable.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using enum TActionId;
using Lines = std::vector<std::string>;

// The scripted operator, with a word to the test whenever a result label is set and at
// every pump of messages.
class WatchedShell : public ScriptedShell {
public:
    void SetResultText(TResultLabel label, const std::string& text) override
    {
        ScriptedShell::SetResultText(label, text);
        if (onResult)
            onResult(label, text);
    }
    void ProcessMessages() override
    {
        ScriptedShell::ProcessMessages();
        if (onPump)
            onPump();
    }
    std::function<void(TResultLabel, const std::string&)> onResult;
    std::function<void()> onPump;
};

// A station on the virtual station as the program builds it, with the watched operator.
// Its records and EEPROM backups go to a folder of its own, so that a station does not
// find the backups of one that ran before it.
struct LiveStation : ScenarioStationWith<WatchedShell> {
    explicit LiveStation(const std::string& scenarioText = "") : LiveStation(scenarioText, NewFolder()) {}
    LiveStation(const std::string& scenarioText, const std::filesystem::path& own)
        : ScenarioStationWith(scenarioText,
                              [&own](VirtualStation& s) {
                                  s.files.recordsFolder = own.string();
                                  s.files.eepromBackupFolder = (own / "eeprom").string();
                              }),
          folder(own)
    {
    }
    ~LiveStation()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    static std::filesystem::path NewFolder()
    {
        static int made = 0;
        return std::filesystem::temp_directory_path() /
               ("live-switch-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    }

    // The log with the demonstration firmware's folder, which each station makes anew, named alike.
    Lines Log() const
    {
        const std::string demo = std::filesystem::path(sim.files.fallbackProbe20).parent_path().string();
        Lines log = shell.log;
        for (std::string& line : log)
            if (const auto at = line.find(demo); !demo.empty() && at != std::string::npos)
                line.replace(at, demo.size(), "DEMO");
        return log;
    }

    void Run(const std::vector<TActionId>& actions)
    {
        for (const TActionId action : actions)
            station.Execute(action);
    }

    std::filesystem::path folder;
};

bool Has(const Lines& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// What a run leaves to compare: the log, the boxes and the labels, and what the devices counted.
struct Outcome {
    Lines log;
    Lines boxes;
    std::array<std::string, kResultLabelCount> results;
    std::int64_t virtualNs;
    std::uint64_t programmerCommands;
    std::size_t erases;
    std::uint64_t unitBytes;
    std::uint64_t earlyReplyReads;  // of the network controller's reply line
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << o.log.size() << " log lines, the last \"" << (o.log.empty() ? "" : o.log.back()) << "\"; " << o.boxes.size()
        << " boxes, the last \"" << (o.boxes.empty() ? "" : o.boxes.back()) << "\"; at "
        << o.virtualNs << " ns, " << o.programmerCommands << " programmer commands, " << o.erases << " erases, " << o.unitBytes
        << " bytes to the unit, " << o.earlyReplyReads << " early reads of NetReply";
}

Outcome OutcomeOf(const LiveStation& s)
{
    Lines boxes;
    for (const ScriptedShell::Message& m : s.shell.messages)
        boxes.push_back(m.text);
    return {s.Log(),
            boxes,
            s.shell.results,
            s.sim.clock.Now(),
            s.sim.programmer.CommandCount(),
            s.sim.mcu.Erases(),
            s.sim.unit.Count().bytes,
            s.sim.netController.Wire().Count().earlyReads};
}

// The loads write the date into the unit: every station of a comparison has the same calendar.
constexpr const char* kCalendar = "calendar 2026-12-15 08:00:00\n";

// Builds a station, lets the test change it, runs the actions. Each station of a comparison
// is built only when the one before has run: the programmer's line settings are the
// process's, and a station built meanwhile would find another rate in them.
Outcome RunStation(const std::string& scenario, const std::vector<TActionId>& actions,
            const std::function<void(LiveStation&)>& prepare = {})
{
    LiveStation s(kCalendar + scenario);
    if (prepare)
        prepare(s);
    s.Run(actions);
    return OutcomeOf(s);
}

// Each kind of switch, set at start and set live, shows the same: the same log and labels.
// The action is one where the fault shows, so the run must also differ from a healthy one.
TEST(LiveSwitch, ALineSetLiveActsAsTheSameLineGivenAtStart)
{
    const struct {
        const char* line;
        std::vector<TActionId> actions;
        bool verifyWrites = false;  // a worn cell shows only to the loads' read-back check
    } cases[] = {
        {"unit 3D00 result 251", {ActTGeneric}},
        {"stand ind stuck high", {ActTIndication}},
        {"stand relay stuck low", {ActTLine}},
        {"unit 1500 result 0x10", {ActTSensor}},
        {"programmer silent", {ActTGeneric}},
        {"programmer absent", {ActDeviceCheck}},
        {"network lose share 30%", {ActTNet}},
        {"network silent", {ActTNet}},
        {"receiver absent", {ActLineMsg}},
        {"receiver serial 11", {ActLineMsg}},
        {"eeprom erased", {ActProbe20}},
        {"lock survives 1", {ActProbe20}},
        {"flash stuck 0x0100", {ActProbe20}, true},
        {"eeprom stuck 0x002C", {ActPN420}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto settings = [&c](LiveStation& s) { s.shell.settings.VerifyWrites = c.verifyWrites; };
        const Outcome atStart = RunStation(c.line, c.actions, settings);
        const Outcome live = RunStation("", c.actions, [&](LiveStation& s) {
            settings(s);
            s.sim.Rescript(ParseScenario(c.line));
        });
        const Outcome healthy = RunStation("", c.actions, settings);
        EXPECT_EQ(live, atStart);
        EXPECT_NE(healthy, atStart) << "the fault does not show in this action";
    }
}

// Set while check-all runs, a switch changes nothing of the tests before it.
TEST(LiveSwitch, ASwitchSetDuringCheckAllActsFromTheNextTestOn)
{
    LiveStation s;
    s.shell.settings.RbRev6 = true;
    int switched = 0;
    s.shell.onResult = [&](TResultLabel label, const std::string& text) {
        if (label == TResultLabel::STKeyboard && !text.empty()) {
            s.sim.Rescript(ParseScenario("stand ind stuck high"));
            ++switched;
        }
    };
    s.Run({ActTAll});
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STPower), "Верно");
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STGeneric), "Верно");
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STKeyboard), "Верно");
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STIndication), "Ошибка");
    EXPECT_TRUE(Has(s.shell.log, "Нет изменения уровня на вых. IND"));
}

// The unit's rules go on counting a word's arrivals from switch-on: a rule for the second
// arrival of 3D00, set after the first General test, strikes at the next one.
TEST(LiveSwitch, ArrivalsGoOnBeingCountedFromSwitchOn)
{
    LiveStation s;
    s.Run({ActTGeneric});
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STGeneric), "Верно");
    s.sim.Rescript(ParseScenario("unit 3D00/2 result 251"));
    s.Run({ActTGeneric});
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STGeneric), "Ошибка");
    s.Run({ActTGeneric});
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STGeneric), "Верно") << "the third arrival has no rule";
}

// The healthy position heals the device from the next command on.
TEST(LiveSwitch, TheHealthyPositionHealsTheDevice)
{
    for (const char* line : {"programmer silent", "programmer absent", "network silent", "receiver absent"}) {
        SCOPED_TRACE(line);
        const std::vector<TActionId> actions {ActDeviceCheck, ActTNet, ActLineMsg};
        EXPECT_EQ(RunStation(line, actions, [](LiveStation& s) { s.sim.Rescript(Scenario {}); }), RunStation("", actions));
    }
}

// A receiver's handle is good from its Open to its Close, and a receiver the station holds
// cannot be opened a second time (its interface is claimed), as with the USB layer.
TEST(VirtualReceiversHandles, AreGoodOnlyBetweenOpenAndClose)
{
    VirtualClock clock;
    VirtualReceivers receivers(clock, ReceiverScript {});
    UpoDevicePath path;
    ASSERT_TRUE(receivers.Locate(0, path));
    UpoPacket probe {};
    probe[0] = upo::kIdentify;
    UpoPacket reply {};
    std::size_t count = 0;

    const std::intptr_t handle = receivers.Open(path);
    ASSERT_NE(handle, UpoTransport::kNoHandle);
    EXPECT_EQ(receivers.Open(path), UpoTransport::kNoHandle);
    EXPECT_EQ(LastSystemError(), SystemErrorFromErrno(EBUSY));
    EXPECT_TRUE(receivers.Write(handle, probe, count));
    EXPECT_TRUE(receivers.Read(handle, reply, count));
    EXPECT_EQ(count, kUpoPacketSize);

    receivers.Close(handle);
    EXPECT_FALSE(receivers.Write(handle, probe, count));
    EXPECT_EQ(LastSystemError(), SystemErrorFromErrno(EBADF));
    EXPECT_FALSE(receivers.Read(handle, reply, count));
    EXPECT_EQ(receivers.At(0).Requests(upo::kIdentify), 1);
    EXPECT_NE(receivers.Open(path), UpoTransport::kNoHandle) << "closed, it opens again";
}

// A receiver the station holds open stays until it is closed; the new list holds from the
// next search after that, and a receiver that stays keeps its counts.
TEST(LiveSwitch, AReceiverListChangedWhileOneIsOpenHoldsOnceItIsClosed)
{
    VirtualClock clock;
    VirtualReceivers receivers(clock, ReceiverScript {});
    UpoDevicePath path;
    ASSERT_TRUE(receivers.Locate(0, path));
    const std::intptr_t handle = receivers.Open(path);
    UpoPacket probe {};
    probe[0] = upo::kIdentify;
    std::size_t count = 0;
    ASSERT_TRUE(receivers.Write(handle, probe, count));

    receivers.SetScript(ParseScenario("receiver absent").receiver);
    EXPECT_TRUE(receivers.Locate(0, path)) << "the open receiver is still there";
    EXPECT_TRUE(receivers.Write(handle, probe, count));
    receivers.Close(handle);
    EXPECT_EQ(receivers.Count(), 0u) << "the list follows once nobody holds a receiver";
    EXPECT_FALSE(receivers.Locate(0, path));

    receivers.SetScript(ParseScenario("receiver serial configured 11").receiver);
    ASSERT_TRUE(receivers.Locate(1, path));
    ASSERT_EQ(receivers.Count(), 2u);
    EXPECT_EQ(receivers.At(1).SerialNumber(), 11u);
    EXPECT_EQ(receivers.At(0).Requests(upo::kIdentify), 0) << "a receiver that went is a new one when it comes back";

    const std::intptr_t second = receivers.Open(path);
    ASSERT_TRUE(receivers.Write(second, probe, count));
    receivers.Close(second);
    receivers.SetScript(ParseScenario("receiver serial configured 12").receiver);
    EXPECT_EQ(receivers.At(1).SerialNumber(), 12u) << "the serial number follows the script at once";
    ASSERT_TRUE(receivers.Locate(0, path));
    EXPECT_EQ(receivers.At(1).Requests(upo::kIdentify), 1) << "the receiver at index 1 stayed";
}

// A series under way meets the receiver's new script: an event added then still comes.
TEST(LiveSwitch, AnEventAddedDuringASeriesComes)
{
    VirtualClock clock;
    VirtualReceivers receivers(clock, ReceiverScript {});
    bool running = true;
    receivers.Line().ConnectUnit([&running] { return running; });
    UpoDevicePath path;
    ASSERT_TRUE(receivers.Locate(0, path));
    receivers.Open(path);
    receivers.Line().UnitCommand(kUnitSeriesCommand, 0x4031);
    receivers.SetScript(ParseScenario("receiver event 0x42 after 1 s").receiver);
    clock.Sleep(1'500);
    receivers.Line().Advance();
    EXPECT_EQ(receivers.At(0).StateByte() & upo::kEventWaiting, upo::kEventWaiting);
}

// The view works the flash out again only once it may have changed: a page written
// without an erase before it is seen.
TEST(StationViewOf, FirmwareFollowsEveryPageWritten)
{
    VirtualStation sim;
    EXPECT_EQ(ViewOf(sim).firmware, "тестовая");
    sim.mcu.ChipErase();  // the unit comes locked: its flash takes a page only after an erase
    EXPECT_EQ(ViewOf(sim).firmware, "стёрта");
    sim.mcu.LoadFlash(0, 0x0C);
    sim.mcu.WritePage(0);
    EXPECT_EQ(ViewOf(sim).firmware, "другая");
    sim.mcu.ChipErase();
    EXPECT_EQ(ViewOf(sim).firmware, "стёрта");
}

TEST(StationViewOf, FirmwareAndLockFollowTheLoads)
{
    LiveStation s;
    StationView view = ViewOf(s.sim);
    EXPECT_EQ(view.firmware, "тестовая");
    EXPECT_TRUE(view.locked);
    EXPECT_TRUE(view.settingsValid);
    EXPECT_EQ(view.lastProgrammerCommand, "");

    s.Run({ActProbe20});
    view = ViewOf(s.sim);
    EXPECT_EQ(view.firmware, "тестовая");
    EXPECT_FALSE(view.locked);
    EXPECT_TRUE(view.settingsValid);
    EXPECT_FALSE(view.programming);
    EXPECT_EQ(view.programmerCommands, s.sim.programmer.CommandCount());
    EXPECT_FALSE(view.lastProgrammerCommand.empty());

    s.Run({ActPN420});
    view = ViewOf(s.sim);
    EXPECT_EQ(view.firmware, "рабочая");
    EXPECT_TRUE(view.locked);

    s.sim.mcu.Flash()[100] ^= 0x01;
    EXPECT_EQ(ViewOf(s.sim).firmware, "другая");
    s.sim.mcu.Eeprom()[kSettingsFirst] ^= 0x01;
    EXPECT_FALSE(ViewOf(s.sim).settingsValid);
}

TEST(StationViewOf, LampsFollowTheStandsRegisters)
{
    using Ons = std::vector<std::string>;
    const struct {
        std::uint8_t data, control;
        Ons on;
    } cases[] = {
        {0x00, 0x08, {}},
        {0x00, 0x00, {"Шлейф 4"}},
        {0x06, 0x04, {"Шлейф 1", "Шлейф 2", "Шлейф 3", "Шлейф 4"}},
        {0x08, 0x08, {"Проверка реле"}},
        {0x10, 0x08, {"Ослабление"}},
        {0x20, 0x08, {"Нагрузка 12В"}},
        {0x01, 0x09, {"NetClock", "NetData"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int {c.data} << " " << int {c.control});
        VirtualStation sim;
        sim.stand.OpenDriver();
        sim.stand.SetPortByte(0x378, c.data);
        sim.stand.SetPortByte(0x37A, c.control);
        const StationView view = ViewOf(sim);
        EXPECT_EQ(view.data, c.data);
        EXPECT_EQ(view.control, c.control);
        Ons on;
        for (const StationView::Lamp& lamp : view.lamps) {
            if (lamp.on)
                on.push_back(lamp.name);
            EXPECT_EQ(lamp.output, lamp.name != "IND" && lamp.name != "Реле телефона" && lamp.name != "NetReply")
                << lamp.name;
        }
        EXPECT_EQ(on, c.on);
    }
}

TEST(StationViewOf, ShowsTheDevicesAfterAWholeUnit)
{
    LiveStation s;
    s.shell.settings.RbRev6 = true;
    s.Run({ActProbe20, ActTAll});
    const StationView view = ViewOf(s.sim);
    EXPECT_EQ(view.lastCommand, s.sim.unit.LastCommand());
    EXPECT_TRUE(view.lastCommand.has_value());
    EXPECT_TRUE(view.lastResult.has_value());
    EXPECT_TRUE(view.controllerConfigured);
    EXPECT_FALSE(view.lastFrameSent.empty());
    EXPECT_GT(view.packetsSent, 0u);
    EXPECT_EQ(view.packetsLost, 0u);
    ASSERT_EQ(view.receivers.size(), 1u);
    EXPECT_FALSE(view.receivers[0].messages.empty());
    EXPECT_LE(view.receivers[0].messages.size(), VirtualReceiver::kRecentMessages);
    EXPECT_EQ(view.receivers[0].messages.back().rfind("PN410R: тестовое сообщение ", 0), 0u);
    EXPECT_EQ(view.virtualNs, s.sim.clock.NowNs());
    EXPECT_TRUE(view.programmerPresent);
    EXPECT_TRUE(view.supplyOn);

    LiveStation absent("programmer absent\nreceiver absent");
    EXPECT_FALSE(ViewOf(absent.sim).programmerPresent);
    EXPECT_TRUE(ViewOf(absent.sim).receivers.empty());
}

// A panel that looks at every pump changes nothing the station does.
TEST(StationViewOf, TakingAViewChangesNothing)
{
    int views = 0;
    const std::vector<TActionId> wholeUnit {ActProbe20, ActTAll, ActPN420};
    const Outcome looked = RunStation("", wholeUnit, [&views](LiveStation& s) {
        s.shell.settings.RbRev6 = true;
        s.shell.onPump = [&views, &s] { views += ViewOf(s.sim).lamps.empty() ? 0 : 1; };
    });
    const Outcome alone = RunStation("", wholeUnit, [](LiveStation& s) { s.shell.settings.RbRev6 = true; });
    EXPECT_GT(views, 100);
    EXPECT_EQ(looked, alone);
}

}  // namespace
