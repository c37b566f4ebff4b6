// The training stand's switches on a running virtual station: a scenario handed to
// VirtualStation::Rescript acts from the next command on exactly as the same scenario
// given at start; and the view of the devices, which only looks.
#include "firmware/SettingsBlock.h"
#include "sim/scenario/ScenarioSwitchboard.h"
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
#include <map>
#include <ostream>
#include <set>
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

// The settings a fault needs to show: the revision's power-supply test, the cyclic
// operations, the loads' read-back check.
enum class Needs { Nothing, Revision5, Revision6, Cycles, VerifyWrites };

void Apply(Needs needs, StationSettings& settings)
{
    settings.RbRev5 = needs == Needs::Revision5;
    settings.RbRev6 = needs == Needs::Revision6;
    settings.CBCycles = needs == Needs::Cycles;
    settings.VerifyWrites = needs == Needs::VerifyWrites;
}

// Where each fault position of every switch shows: the actions, and what they need.
struct Showing {
    std::vector<TActionId> actions;
    Needs needs = Needs::Nothing;
    // The actions give a verdict the fault must turn: false for an adjustment, for the
    // cyclic operations (a test in cycles ends only with "Прервать" or the unit's code),
    // and for a load that copes with the chip and says so in the log.
    bool verdict = true;
};

// Keyed by the switch's id and the position's label, as the panel shows it.
const std::map<std::pair<std::string_view, std::string_view>, Showing>& WhereFaultsShow()
{
    static const std::map<std::pair<std::string_view, std::string_view>, Showing> rows = {
        {{"stand.ind", "залип в 1"}, {{ActTIndication}}},
        {{"stand.ind", "залип в 0"}, {{ActTIndication}}},
        {{"stand.ind", "гаснет после падений, раз"}, {{ActTIndication}}},
        {{"stand.ind", "горит после подъёмов, раз"}, {{ActTIndication}}},
        {{"stand.ind", "медленно, 1,5 с на уровень"}, {{ActTIndication}}},
        {{"stand.ind", "медленно, с 0, 1,5 с на уровень"}, {{ActTIndication}}},
        {{"stand.relay", "залипло в 1"}, {{ActTLine}}},
        {{"stand.relay", "залипло в 0"}, {{ActTLine}}},
        {{"stand.relay", "отпускается после падений, раз"}, {{ActTLine}}},
        {{"stand.relay", "держится после подъёмов, раз"}, {{ActTLine}}},
        {{"stand.relay", "медленно, 3 с на уровень"}, {{ActTLine}}},
        {{"stand.relay", "медленно, замкнуто с начала, 3 с на уровень"}, {{ActTLine}}},

        {{"unit.wire", "молчит"}, {{ActTGeneric}}},
        {{"unit.wire", "искажает символы"}, {{ActTGeneric}}},
        {{"unit.wire", "искажает символы, раз подряд"}, {{ActTGeneric}}},
        {{"unit.wire", "неверная конечная метка, раз подряд"}, {{ActTGeneric}}},
        {{"unit.wire", "конечная метка 0x28"}, {{ActTGeneric}}},
        {{"unit.exchange", "искажены все символы обмена №"}, {{ActTGeneric}}},
        {{"unit.exchange", "молчит на общем тесте (3D00)"}, {{ActTGeneric}}},
        {{"unit.exchange", "искажает статус общего теста (3D00)"}, {{ActTGeneric}}},
        {{"unit.operation", "не прекращает операцию"}, {{ActTGeneric}}},
        {{"unit.operation", "общий тест не запускается (20FE)"}, {{ActTGeneric}}},
        {{"unit.operation", "общий тест: чужой код запуска (4009)"}, {{ActTGeneric}}},
        {{"unit.operation", "общий тест не завершается"}, {{ActTGeneric}}},
        {{"unit.operation", "питание: запуск без флага (4039)"}, {{ActTPower}, Needs::Revision5}},
        {{"unit.operation", "реле телефона (4100) работает, с"}, {{ActTLine}}},
        {{"unit.general", "код результата"}, {{ActTGeneric}}},
        {{"unit.keyboard", "код результата"}, {{ActTKeyboard}}},
        {{"unit.indication", "код результата"}, {{ActTIndication}}},
        {{"unit.sound", "код результата"}, {{ActTSound}}},
        {{"unit.trinket", "код результата"}, {{ActTTrinket}}},
        {{"unit.line", "код результата"}, {{ActTLine}}},
        {{"unit.relay", "код результата"}, {{ActTRelay}}},
        {{"unit.power", "код результата"}, {{ActTPower}, Needs::Revision5}},
        {{"unit.power", "флаг питания не снимается"}, {{ActTPower}, Needs::Revision5}},
        {{"unit.voltage", "код результата"}, {{ActTPower}, Needs::Revision6}},
        {{"unit.series", "код результата"}, {{ActLineMsg}}},
        {{"unit.line-adjust", "код результата"}, {{ActLineAdjust}, Needs::Nothing, false}},
        {{"unit.cycles", "клавиатура: код через 30 с"}, {{ActTKeyboard}, Needs::Cycles, false}},
        {{"unit.cycles", "реле: код через 10 с"}, {{ActTRelay}, Needs::Cycles, false}},
        {{"unit.cycles", "линия: код через 10 с"}, {{ActTLine}, Needs::Cycles, false}},
        {{"unit.loops", "обрыв шлейфа 1"}, {{ActTSensor}}},
        {{"unit.loops", "обрыв шлейфа 2"}, {{ActTSensor}}},
        {{"unit.loops", "обрыв шлейфа 3"}, {{ActTSensor}}},
        {{"unit.loops", "обрыв шлейфа 4"}, {{ActTSensor}}},
        {{"unit.loops", "замыкание шлейфа 1"}, {{ActTSensor}}},
        {{"unit.loops", "замыкание шлейфа 2"}, {{ActTSensor}}},
        {{"unit.loops", "замыкание шлейфа 3"}, {{ActTSensor}}},
        {{"unit.loops", "замыкание шлейфа 4"}, {{ActTSensor}}},

        {{"programmer.state", "не отвечает"}, {{ActTGeneric}}},
        {{"programmer.state", "не подключён"}, {{ActDeviceCheck}}},
        {{"chip.eeprom", "стёрта"}, {{ActProbe20}, Needs::Nothing, false}},
        {{"chip.eeprom", "неверная контрольная сумма"}, {{ActProbe20}, Needs::Nothing, false}},
        {{"chip.lock", "держится стираний"}, {{ActProbe20, ActTGeneric}}},
        {{"chip.flash-cell", "0x0100 не записывается"}, {{ActProbe20}, Needs::VerifyWrites}},
        {{"chip.eeprom-cell", "0x002C не записывается"}, {{ActPN420}, Needs::VerifyWrites}},

        {{"network.controller", "молчит"}, {{ActTNet}}},
        {{"network.controller", "не подтверждает кадры"}, {{ActTNet}}},
        {{"network.controller", "не подтверждает чтение состояния"}, {{ActTNet}}},
        {{"network.controller", "не подтверждает приём слова"}, {{ActTNet}}},
        {{"network.controller", "неверная длина принятого слова"}, {{ActTNet}}},
        {{"network.controller", "ответ блока 0000"}, {{ActTNet}}},
        {{"network.controller", "версия"}, {{ActTNet}}},
        {{"network.losses", "доля ответов, %"}, {{ActTNet}}},
        {{"network.losses", "все после запроса №"}, {{ActTNet}}},
        {{"network.losses", "каждый N-й ответ"}, {{ActTNet}}},
        {{"network.attenuation", "доля запросов"}, {{ActTNet}}},
        {{"network.supply", "не выключает"}, {{ActTPower}, Needs::Revision5}},
        {{"network.supply", "выключает через, с"}, {{ActTPower}, Needs::Revision5}},
        {{"network.supply", "не включает снова"}, {{ActTPower}, Needs::Revision5}},

        {{"receiver.state", "не подключён"}, {{ActLineMsg}}},
        {{"receiver.state", "с другим номером"}, {{ActLineMsg}}},
        {{"receiver.state", "два, настроенный вторым"}, {{ActLineMsg}}},
        {{"receiver.replies", "не отвечает"}, {{ActLineMsg}}},
        {{"receiver.replies", "ответ на опознание, код"}, {{ActLineMsg}}},
        {{"receiver.replies", "ошибка на пуск приёма, код"}, {{ActLineMsg}}},
        {{"receiver.replies", "ответ на освобождение сообщения, код"}, {{ActLineMsg}}},
        {{"receiver.replies", "старые пакеты при открытии, число"}, {{ActLineMsg}}},
        {{"receiver.replies", "пуск приёма не отправляется"}, {{ActLineMsg}}},
        {{"receiver.replies", "ответ на опознание позже на 300 мс"}, {{ActLineMsg}}},
        {{"receiver.replies", "ответ на пуск приёма не приходит"}, {{ActLineMsg}}},
        {{"receiver.reception", "все со статусом"}, {{ActLineMsg}}},
        {{"receiver.reception", "второе первой серии со статусом"}, {{ActLineMsg}}},
        {{"receiver.reception", "при затухании со статусом"}, {{ActLineMsg}}},
        {{"receiver.reception", "при затухании теряются"}, {{ActLineMsg}}},
        {{"receiver.reception", "сообщений в серии"}, {{ActLineMsg}}},
        {{"receiver.busy", "занят после серии, с"}, {{ActLineMsg}}},
        {{"receiver.busy", "держит линию, с"}, {{ActLineMsg}}},
        {{"receiver.busy", "событие 0x40 через 15 с"}, {{ActLineMsg}}},
    };
    return rows;
}

bool Failed(const Outcome& o)
{
    return std::find(o.results.begin(), o.results.end(), "Ошибка") != o.results.end() || !o.boxes.empty();
}

// Every fault position of every switch, at the switch's initial number, moved through the
// panel's switchboard on a healthy running station, shows as the same position's scenario
// given at start: the same log, boxes and labels. It shows at all (the run differs from a
// healthy one), and a switch's first fault position fails its test. A switch or position
// without a row here fails the test, so a new one comes with the place where it shows.
TEST(LiveSwitch, EveryFaultPositionOfEverySwitchActsAsItsScenarioGivenAtStart)
{
    const auto& rows = WhereFaultsShow();
    std::set<std::pair<std::string_view, std::string_view>> used;
    std::map<std::pair<std::vector<TActionId>, Needs>, Outcome> healthy;
    for (const ScenarioSwitch& sw : ScenarioSwitches()) {
        for (std::size_t c = 1; c < sw.choices.size(); ++c) {
            const std::string what = std::string(sw.id) + " / " + std::string(sw.choices[c].label);
            SCOPED_TRACE(what);
            const auto row = rows.find({sw.id, sw.choices[c].label});
            if (row == rows.end()) {
                ADD_FAILURE() << "no row for " << what << ": where does it show?";
                continue;
            }
            used.insert(row->first);
            const Showing& showing = row->second;
            ScenarioSwitchboard board;
            board.Set(sw.id, {c, sw.initial});
            const auto needs = [&showing](LiveStation& s) { Apply(showing.needs, s.shell.settings); };
            const Outcome atStart = RunStation(board.Text(), showing.actions, needs);
            const Outcome live = RunStation("", showing.actions, [&](LiveStation& s) {
                needs(s);
                s.sim.Rescript(board.Current());
            });
            const auto key = std::make_pair(showing.actions, showing.needs);
            if (!healthy.contains(key))
                healthy.emplace(key, RunStation("", showing.actions, needs));
            const Outcome& well = healthy.at(key);
            EXPECT_EQ(live.log, atStart.log);
            EXPECT_EQ(live.boxes, atStart.boxes);
            EXPECT_EQ(live.results, atStart.results);
            EXPECT_TRUE(atStart.log != well.log || atStart.results != well.results || atStart.boxes != well.boxes)
                << "the fault does not show in these actions:\n" << board.Text();
            if (c == 1 && showing.verdict) {
                EXPECT_FALSE(Failed(well));
                EXPECT_TRUE(Failed(atStart)) << "the first fault position passes its test:\n" << board.Text();
            }
        }
    }
    for (const auto& [key, showing] : rows)
        EXPECT_TRUE(used.contains(key)) << "a row for no switch: " << key.first << " / " << key.second;
}

// A result code switched while its operation runs is the one the unit reports at its end:
// the run is the run of the code given at start, and switched back to health while the
// operation runs, the run is a healthy one.
TEST(LiveSwitch, AResultCodeSwitchedWhileTheOperationRunsIsTheOneItsEndReports)
{
    const struct {
        const char* lines;
        TActionId action;
        std::uint16_t word;
    } cases[] = {
        {"unit 3D00 result 251", ActTGeneric, 0x3D00},
        {"unit 1100 result 1", ActTIndication, 0x1100},
        {"unit 1900 result 1\nunit 1901 result 1", ActTSound, 0x1900},
        {"unit 1500 result 16\nunit 1501 result 16\nunit 1502 result 16\nunit 1503 result 16", ActTSensor, 0x1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Switches to `to` at the first pump that finds the word's operation running.
        const auto switchedWhileRunning = [&c](const char* from, const char* to) {
            int switched = 0;
            const Outcome outcome = RunStation(from, {c.action}, [&](LiveStation& s) {
                s.shell.onPump = [&switched, &s, &c, to] {
                    if (switched == 0 && s.sim.unit.RunningCommandSeen() == c.word) {
                        s.sim.Rescript(ParseScenario(to));
                        ++switched;
                    }
                };
            });
            EXPECT_EQ(switched, 1);
            return outcome;
        };
        const Outcome faulty = RunStation(c.lines, {c.action});
        const Outcome healthy = RunStation("", {c.action});
        ASSERT_NE(faulty.results, healthy.results);
        const Outcome broken = switchedWhileRunning("", c.lines);
        EXPECT_EQ(broken.log, faulty.log);
        EXPECT_EQ(broken.results, faulty.results);
        const Outcome healed = switchedWhileRunning(c.lines, "");
        EXPECT_EQ(healed.log, healthy.log);
        EXPECT_EQ(healed.results, healthy.results);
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

// A receiver the station holds open stays until it is closed; the new list holds from its
// close (and at once while none is open), and a receiver that stays keeps its counts.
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
