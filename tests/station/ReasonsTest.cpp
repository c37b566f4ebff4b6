// Why a test of the unit failed, as its journal record tells it: for every test that runs
// an operation of the unit and every one of its operations that the unit can fail with a
// result code, the record's reason is what the log told of that failure and its result
// code is the unit's. A test of several operations is recorded by the one that failed,
// not by how its last one went.
#include "station/ActionTable.h"
#include "station/StationRecords.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using enum TActionId;

enum class Revision { Five, Six };

struct FailingOperation {
    const char* what;
    TActionId action;
    const char* scenario;
    std::string reason;
    std::optional<int> code;
    Revision revision = Revision::Six;  // the power-supply test's variant
};

// The tests of the action list that start no operation of the unit, so none of theirs
// can end with its result code: the power-line link test talks to the unit over the mains.
const std::set<TActionId> kWithoutUnitOperation = {ActTNet};

TEST(FailureReason, EveryOperationOfEveryTestIsRecordedByTheOneThatFailed)
{
    const FailingOperation cases[] = {
        {"power supply, revision 5: the supply check", ActTPower, "unit 3900 result 247",
         "Ошибка измерения при автономном питании", 247, Revision::Five},
        {"power supply, revision 6: the check of 11,4 V", ActTPower, "unit 4500 result 40", "Напряжение больше нормы",
         40},
        {"power supply, revision 6: the check of 11,4 V refused with a result", ActTPower, "unit 4500 reply 20FE",
         "Неверная команда", 0xFE},
        {"power supply, revision 6: the check of 12,0 V", ActTPower, "unit 4501 result 39", "Напряжение меньше нормы",
         39},
        {"power supply, revision 6: both checks, the first tells", ActTPower, "unit 4500 result 40\nunit 4501 result 39",
         "Напряжение больше нормы", 40},
        {"General test", ActTGeneric, "unit 3D00 result 0xFB", "Ошибка клавиатуры", 0xFB},
        {"keyboard", ActTKeyboard, "unit 0D00 result 0xFB", "Ошибка клавиатуры", 0xFB},
        {"indication", ActTIndication, "unit 1100 result 0xF9", "Ошибка индикации", 0xF9},
        {"sound: the quiet signal", ActTSound, "unit 1900 result 20", "Ошибка формирования звукового сигнала", 20},
        {"sound: the loud signal", ActTSound, "unit 1901 result 20", "Ошибка формирования звукового сигнала", 20},
        {"key fob", ActTTrinket, "unit 3514 result 0xF8", "Ошибка приема сигналов брелка", 0xF8},
        {"messages: the first series", ActLineMsg, "unit 3110/1 result 12", "Нет ответа от RQ550L", 12},
        {"messages: the attenuated series", ActLineMsg, "unit 3110/2 result 13", "Нет подтверждения от RQ550L", 13},
        {"telephone line: the line voltage", ActTLine, "unit 2500 result 15", "Линейное напряжение не обнаруживается",
         15},
        {"sensor loops: 0 Ohm", ActTSensor, "unit 1500 result 0x11",
         "Напряжение шлейфа 1 меньше минимума; Напряжение шлейфа 1 больше максимума", 0x11},
        {"sensor loops: 0 Ohm refused with a result", ActTSensor, "unit 1500 reply 20FE", "Неверная команда", 0xFE},
        {"sensor loops: 2.2 kOhm", ActTSensor, "unit 1501 result 0x02", "Напряжение шлейфа 2 меньше минимума", 0x02},
        {"sensor loops: both phases, the first tells", ActTSensor, "unit 1500 result 0x10\nunit 1501 result 0x01",
         "Напряжение шлейфа 1 больше максимума", 0x10},
        {"relay", ActTRelay, "unit 1D00 result 0xF6", "Ошибка реле", 0xF6},
    };

    std::set<TActionId> covered;
    for (const FailingOperation& c : cases) {
        SCOPED_TRACE(c.what);
        covered.insert(c.action);
        ScenarioStation s(c.scenario);
        s.shell.settings.RbRev5 = c.revision == Revision::Five;
        s.shell.settings.RbRev6 = c.revision == Revision::Six;
        s.shell.settings.CBNoQuestion = true;  // no prompts: the operator's answers are not the point
        std::vector<VerdictRecord> records;
        s.station.AddRecordListener([&records](const VerdictRecord& r) { records.push_back(r); });
        s.station.Execute(c.action);
        ASSERT_EQ(records.size(), 1u);
        const VerdictRecord& rec = records.front();
        EXPECT_EQ(rec.verdict, "Ошибка");
        EXPECT_EQ(rec.error, "") << "no error box: the unit's result failed it";
        EXPECT_EQ(rec.reason, c.reason);
        EXPECT_EQ(rec.unitResultCode, c.code);
    }

    // Every test of the action list that runs an operation of the unit has its rows.
    for (const ActionInfo& action : kActionList) {
        if (action.kind != ActionKind::Test || action.tag == 0 || kWithoutUnitOperation.contains(action.id))
            continue;
        EXPECT_TRUE(covered.contains(action.id)) << action.name << " has no row";
    }
}

}  // namespace
