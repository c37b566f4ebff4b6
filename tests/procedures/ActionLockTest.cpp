// While a procedure works the unit, no button or menu command can start another one: every
// action is locked. Each procedure takes the lock at its own step (a test on the frame only
// once the unit has accepted its start, as no input is taken before; the others before the
// unit hears anything), so each row names where the lock must stand from, and the test
// checks it at every command, request or programmer command from there on, as the
// simulated devices received them.
#include "ProcedureFixture.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace {

// Notes how much each device had received whenever the actions became all locked, or
// stopped being so; from that, whether they were locked when any one entry arrived.
class LockWatchingShell : public ScriptedShell {
public:
    struct Received {
        std::size_t unitCommands = 0;
        std::size_t lineWords = 0;
        std::size_t programmerCommands = 0;
    };

    void Watch(const VirtualStation& sim) { sim_ = &sim; }

    void SetActionEnabled(TActionId action, bool enabled) override
    {
        ScriptedShell::SetActionEnabled(action, enabled);
        const bool locked = std::none_of(actionEnabled.begin(), actionEnabled.end(), [](bool on) { return on; });
        if (!sim_ || locked == locked_)
            return;
        locked_ = locked;
        changes_.push_back({{sim_->unit.Commands().size(), sim_->powerLine.Words().size(),
                             sim_->programmer.Commands().size()},
                            locked});
    }

    // Whether every action was locked when the device's entry `index` (from 0) arrived.
    bool LockedAt(std::size_t Received::*device, std::size_t index) const
    {
        bool locked = false;  // the bench leaves every action enabled
        for (const Change& change : changes_)
            if (change.before.*device <= index)
                locked = change.locked;
        return locked;
    }

private:
    struct Change {
        Received before;  // what had arrived before the change
        bool locked;
    };
    const VirtualStation* sim_ = nullptr;
    bool locked_ = false;
    std::vector<Change> changes_;
};

struct LockRow {
    TActionId action;
    bool rev5;  // the unit's revision in the settings: 5 and lower, or 6 and higher
    const char* scenario;
    // The unit's command from whose first arrival on every command must find the actions
    // locked; none: the procedure does not talk to the unit's test firmware.
    std::optional<std::uint16_t> unitFrom;
    bool lineWords;           // every word on the power line must find them locked
    bool programmerCommands;  // every command the programmer gets must find them locked
};

constexpr std::uint16_t kQuietAbort = 0x0900;
constexpr std::uint16_t kPoll = 0x0000;
constexpr const char* kStopSoon = "operator progress cancel after 2s";

const LockRow kRows[] = {
    {TActionId::ActProbe20, false, "", std::nullopt, false, true},
    {TActionId::ActTPower, true, "", kQuietAbort, false, false},
    {TActionId::ActTPower, false, "", kQuietAbort, false, false},
    {TActionId::ActTGeneric, false, "", kPoll, false, false},
    {TActionId::ActTKeyboard, false, "", kPoll, false, false},
    {TActionId::ActTIndication, false, "", kPoll, false, false},
    // Locked before the quiet signal's start, not after its dialog.
    {TActionId::ActTSound, false, "", 0x1900, false, false},
    {TActionId::ActTTrinket, false, "", kPoll, false, false},
    {TActionId::ActLineMsg, false, "", kQuietAbort, false, false},
    {TActionId::ActTLine, false, "", kQuietAbort, false, false},
    {TActionId::ActTSensor, false, "", kPoll, false, false},
    {TActionId::ActTRelay, false, "", kPoll, false, false},
    // The unit hears the requests on the power line; its one command is the operator's abort.
    {TActionId::ActTNet, false, "operator progress cancel after 3s", kQuietAbort, true, false},
    {TActionId::ActPN420, false, "", std::nullopt, false, true},
    {TActionId::ActRXPNet, false, kStopSoon, kQuietAbort, true, false},
    {TActionId::ActLineAdjust, false, kStopSoon, kPoll, false, false},
    {TActionId::ActTRPNet, false, kStopSoon, kQuietAbort, true, false},
    {TActionId::ActDeviceCheck, false, "", std::nullopt, false, true},
};

TEST(ActionLock, EveryActionIsLockedWhileTheDevicesWork)
{
    for (const LockRow& row : kRows) {
        SCOPED_TRACE(std::string(ActionInfoOf(row.action).name) + (row.rev5 ? " (Rev5)" : ""));
        StationBenchWith<LockWatchingShell> bench;
        bench.shell.settings.RbRev5 = row.rev5;
        bench.shell.settings.RbRev6 = !row.rev5;
        const Scenario scenario = ParseScenario(row.scenario);
        bench.BuildFrom(scenario, [&](VirtualStation& sim, StationDevices&) { sim.FollowSettingsOf(bench.shell); });
        bench.shell.FollowScript(scenario.operatorScript);
        bench.sim->powerLine.SetRecording(true);
        bench.sim->programmer.SetKeepLog(true);
        bench.shell.Watch(*bench.sim);

        bench.station->Execute(row.action);

        // Each device: the first entry from where the lock must stand that found it
        // missing, or the number of entries when none did.
        using Received = LockWatchingShell::Received;
        const LockWatchingShell& shell = bench.shell;
        const auto firstUnlocked = [&shell](std::size_t Received::*device, std::size_t from, std::size_t count) {
            while (from < count && shell.LockedAt(device, from))
                ++from;
            return from;
        };
        if (row.unitFrom) {
            const auto commands = bench.sim->unit.Commands();
            const auto first = std::find_if(commands.begin(), commands.end(),
                                            [&](const VirtualUnit::Received& c) { return c.word == *row.unitFrom; });
            ASSERT_NE(first, commands.end()) << "the unit never got " << std::hex << *row.unitFrom;
            const std::size_t at = firstUnlocked(&Received::unitCommands,
                                                 static_cast<std::size_t>(first - commands.begin()), commands.size());
            EXPECT_EQ(at, commands.size()) << "the unit got " << std::hex << commands[at].word << " unlocked";
        }
        if (row.lineWords) {
            const std::size_t words = bench.sim->powerLine.Words().size();
            ASSERT_NE(words, 0u);
            EXPECT_EQ(firstUnlocked(&Received::lineWords, 0, words), words) << "a word on the power line unlocked";
        }
        if (row.programmerCommands) {
            const std::size_t commands = bench.sim->programmer.Commands().size();
            ASSERT_NE(commands, 0u);
            EXPECT_EQ(firstUnlocked(&Received::programmerCommands, 0, commands), commands)
                << "a programmer command unlocked";
        }
        bench.ExpectLeftUsable();
    }
}

// Exit and the settings dialog reach no device; check-all runs the rows above one after
// another and unlocks between them as each of them does.
TEST(ActionLock, EveryActionThatReachesADeviceHasItsRow)
{
    for (const ActionInfo& info : kActionList) {
        if (info.id == TActionId::ActExit || info.id == TActionId::ActSetup || info.id == TActionId::ActTAll)
            continue;
        const bool found =
            std::any_of(std::begin(kRows), std::end(kRows), [&](const LockRow& row) { return row.action == info.id; });
        EXPECT_TRUE(found) << info.name;
    }
}

}  // namespace
