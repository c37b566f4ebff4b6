// The check-all sequence: which tests run, in which order, when it stops, its verdict.
#include "Banners.h"
#include "procedures/CheckAll.h"
#include "station/ActionTable.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

using Lines = std::vector<std::string>;

// The tests of a made-up action list record that they ran and end as told.
Lines ran;
std::set<std::string> failing;

template <TActionId Id, TResultLabel Label>
void FakeTest(StationContext& ctx)
{
    const std::string name(ActionInfoOf(Id).name);
    ran.push_back(name);
    if (name == "ActTSound")
        throw std::runtime_error("сбой программы");
    const bool failed = failing.contains(name);
    ctx.shell.SetResultText(Label, failed ? "Ошибка" : "Верно");
    if (failed)
        ++ctx.state.FErrorCount;
}

void FakeLoad(StationContext&)
{
    ran.push_back("ActProbe20");
}

const std::array<ActionInfo, 5> kFakeList{{
    {TActionId::ActProbe20, "ActProbe20", "", "", 0, {}, "", FakeLoad},
    {TActionId::ActTPower, "ActTPower", "", "", 1, TResultLabel::STPower, "STPower",
     FakeTest<TActionId::ActTPower, TResultLabel::STPower>},
    {TActionId::ActTGeneric, "ActTGeneric", "", "", 1, TResultLabel::STGeneric, "STGeneric",
     FakeTest<TActionId::ActTGeneric, TResultLabel::STGeneric>},
    {TActionId::ActTKeyboard, "ActTKeyboard", "", "", 1, TResultLabel::STKeyboard, "STKeyboard",
     FakeTest<TActionId::ActTKeyboard, TResultLabel::STKeyboard>},
    {TActionId::ActTSound, "ActTSound", "", "", 1, TResultLabel::STSound, "STSound",
     FakeTest<TActionId::ActTSound, TResultLabel::STSound>},
}};

TEST(CheckAll, RunsTheTaggedEnabledActionsInOrderAndStopsAtAFailureUnlessToldNotTo)
{
    const struct {
        const char* what;
        std::set<std::string> failing;
        bool checkAll;
        bool keyboardDisabled;
        Lines ran;
        const char* verdict;
    } cases[] = {
        {"all pass", {}, false, false, {"ActTPower", "ActTGeneric", "ActTKeyboard"}, "Верно"},
        {"General fails", {"ActTGeneric"}, false, false, {"ActTPower", "ActTGeneric"}, "Ошибка"},
        {"General fails, check everything", {"ActTGeneric"}, true, false,
         {"ActTPower", "ActTGeneric", "ActTKeyboard"}, "Ошибка"},
        {"a disabled test is passed over", {}, false, true, {"ActTPower", "ActTGeneric"}, "Верно"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioStation s;
        StationContext ctx = s.station.Context();
        // The list without its last row, the test that raises an error of its own.
        ctx.actions = std::span<const ActionInfo>(kFakeList).first(4);
        ran.clear();
        failing = c.failing;
        s.shell.settings.CBCheckAll = c.checkAll;
        s.shell.SetActionEnabled(TActionId::ActTKeyboard, !c.keyboardDisabled);
        s.shell.SetResultText(TResultLabel::STNet, "Верно");  // from an earlier unit
        s.station.State().FErrorCount = 5;

        ActTAllExecute(ctx);

        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(s.shell.ResultText(TResultLabel::STAll), c.verdict);
        EXPECT_EQ(s.shell.ResultText(TResultLabel::STNet), "");
        EXPECT_EQ(s.shell.ResultText(TResultLabel::STKeyboard), c.ran.size() == 3 ? "Верно" : "");
        EXPECT_TRUE(s.shell.log.empty()) << "the sequence logs nothing itself";
    }
}

TEST(CheckAll, AnErrorATestDoesNotHandleEndsTheSequenceWithoutAVerdict)
{
    ScenarioStation s;
    StationContext ctx = s.station.Context();
    ctx.actions = kFakeList;
    ran.clear();
    failing.clear();
    s.shell.settings.CBCheckAll = true;
    EXPECT_THROW(ActTAllExecute(ctx), std::runtime_error);
    EXPECT_EQ(ran, (Lines{"ActTPower", "ActTGeneric", "ActTKeyboard", "ActTSound"}));
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STAll), "");
}

TEST(CheckAll, RunsTheStationsTestsThroughTheirButtonsHandlers)
{
    // The station's guard against an action inside another must not swallow the tests
    // that check-all runs itself.
    ScenarioStation s;
    // The power-supply test, first in the row, checks nothing and fails until the unit's
    // revision is chosen.
    s.shell.settings.RbRev6 = true;
    s.station.Execute(TActionId::ActTAll);
    EXPECT_NE(std::find(s.shell.log.begin(), s.shell.log.end(), "======Общий тест==================="),
              s.shell.log.end());
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STGeneric), "Верно");
    EXPECT_EQ(s.shell.ResultText(TResultLabel::STAll), "Верно");
    EXPECT_EQ(s.station.State().FErrorCount, 0);
}

// The station's own list: the eleven tests in their order, each once, and nothing else
// (no load, adjustment, device check or settings dialog); with a failure, the stop
// follows the list's order too.
TEST(CheckAll, RunsTheElevenTestsOfTheActionListInTheirOrder)
{
    using enum TActionId;
    using enum TResultLabel;
    const std::vector<TActionId> eleven = {ActTPower, ActTGeneric, ActTKeyboard, ActTIndication,
                                           ActTSound, ActTTrinket, ActLineMsg, ActTLine,
                                           ActTSensor, ActTRelay, ActTNet};
    const std::vector<TResultLabel> labels = {STPower, STGeneric, STKeyboard, STIndication, STSound, STTrinket,
                                              STLineMsg, STLine, STSensor, STRelay, STNet};
    const struct {
        const char* what;
        const char* scenario;
        bool checkAll;
        std::size_t ran;  // how many of the eleven ran, from the first
        const char* verdict;
    } cases[] = {
        {"all pass", "", false, 11, "Верно"},
        {"the General test fails", "unit 3D00 result 254", false, 2, "Ошибка"},
        {"the General test fails, check everything", "unit 3D00 result 254", true, 11, "Ошибка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioStation s(c.scenario);
        s.shell.settings.RbRev6 = true;
        s.shell.settings.CBCheckAll = c.checkAll;

        s.station.Execute(ActTAll);

        // Every procedure and load begins its log with a line of "=" signs and its name.
        Lines banners;
        for (const std::string& line : s.shell.log)
            if (line.starts_with("==="))
                banners.push_back(line);
        Lines expected;
        for (std::size_t i = 0; i < c.ran; ++i)
            expected.push_back(BannerOf(eleven[i]));
        EXPECT_EQ(banners, expected);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const bool failed = std::string(c.verdict) == "Ошибка" && eleven[i] == ActTGeneric;
            EXPECT_EQ(s.shell.ResultText(labels[i]), i >= c.ran ? "" : failed ? "Ошибка" : "Верно")
                << ResultLabelName(labels[i]);
        }
        EXPECT_EQ(s.shell.ResultText(STAll), c.verdict);
    }
}

}  // namespace
