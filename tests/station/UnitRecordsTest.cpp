// What every journal record says beyond its verdict: the unit run it belongs to, the
// unit's number, where and with what it ran, why it failed and what was measured. The
// records are taken as the station hands them to the journal, not read back from a file.
#include "firmware/FirmwareLoads.h"
#include "station/StationRecords.h"
#include "tests/support/ScenarioStation.h"
#include "uoo/UooChannel.h"
#include "upo/UpoLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using enum TActionId;

// A scenario station whose records are kept as they are made.
struct RecordedStation {
    // The listener keeps a pointer to this object, so a RecordedStation must stay where it was
    // built; a copy or a move would leave the callback filling the old object's list. Registering
    // it in the body, after both members exist, means even the first record has a list to go to.
    explicit RecordedStation(std::string_view scenario = "") : s(scenario)
    {
        s.shell.settings.RbRev6 = true;  // the power-supply test fails without a revision
        s.station.AddRecordListener([this](const VerdictRecord& r) { records.push_back(r); });
    }
    // The records that one action left, from its first (inner ones included).
    std::vector<VerdictRecord> Run(TActionId action)
    {
        // A position is remembered, not an iterator, because the listener's push_back during
        // Execute may reallocate the vector.
        const std::size_t before = records.size();
        s.station.Execute(action);
        // The slice is copied out, so it stays valid while later actions add records. It is empty
        // when the action recorded nothing, so callers that use front() rely on the action leaving
        // at least one record.
        return {records.begin() + static_cast<std::ptrdiff_t>(before), records.end()};
    }
    const VerdictRecord& Last() const { return records.back(); }

    ScenarioStation s;
    std::vector<VerdictRecord> records;
};

// "<station>-YYYYMMDD-HHMMSS-n-" of a run that began with the given record: its id
// without the program run's random tag.
std::string RunIdOf(const std::string& station, const VerdictRecord& first, int n)
{
    const LocalTime t = LocalTimeOf(first.startedSeconds);
    char text[64];
    // The closing dash is part of the prefix: without it, run 1 would also match run 10 or 12. For
    // station PN-7 and a first record started 2026-12-15 08:00:00, n = 1 gives
    // "PN-7-20261215-080000-1-".
    std::snprintf(text, sizeof text, "-%04d%02d%02d-%02d%02d%02d-%d-", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, n);
    return station + text;
}

// The run id with its tag: the prefix, then eight lower-case hex digits.
bool IsRunId(const std::string& id, const std::string& prefix)
{
    // The exact length rules out a short or overlong tag, and together with the prefix check it
    // guarantees that the scan below starts inside the string.
    if (!id.starts_with(prefix) || id.size() != prefix.size() + 8)
        return false;
    return std::all_of(id.begin() + static_cast<std::ptrdiff_t>(prefix.size()), id.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Five actions run on one station. The records of the first load, of check-all and of the working
// load must share one id; the second test-firmware load must open run 2, and the test after it
// must stay in that run.
TEST(UnitRun, OneIdFromATestFirmwareLoadToTheNextAcrossCheckAllAndTheWorkingLoad)
{
    RecordedStation r("station PN-7\ncalendar 2026-12-15 08:00:00\n");
    const auto load = r.Run(ActProbe20);
    const auto all = r.Run(ActTAll);
    const auto work = r.Run(ActPN420);
    const auto nextLoad = r.Run(ActProbe20);
    const auto nextTest = r.Run(ActTGeneric);

    // ASSERT stops the test here, since front() and back() below would be undefined on an empty
    // list.
    ASSERT_EQ(load.size(), 1u);
    ASSERT_EQ(all.size(), 12u) << "the eleven tests and check-all's own";
    ASSERT_EQ(work.size(), 1u);
    const LocalTime start = LocalTimeOf(load.front().startedSeconds);
    // Seconds are left out, so a record that starts anywhere within 08:00 passes.
    EXPECT_EQ((std::vector<int>{start.year, start.month, start.day, start.hour, start.minute}),
              (std::vector<int>{2026, 12, 15, 8, 0}))
        << "the scenario's calendar";
    const std::string first = load.front().unitRun;
    // The expected prefix is built from the record's own start time, so this check ties the id to
    // the record; the next one ties it to the literal date of the scenario.
    EXPECT_TRUE(IsRunId(first, RunIdOf("PN-7", load.front(), 1))) << first;
    EXPECT_TRUE(first.starts_with("PN-7-20261215-0800")) << first;
    // All records of the three actions are gathered, including those of check-all's inner tests,
    // so an inner test that opened a run of its own would be caught.
    std::vector<VerdictRecord> firstRun = load;
    firstRun.insert(firstRun.end(), all.begin(), all.end());
    firstRun.insert(firstRun.end(), work.begin(), work.end());
    for (const VerdictRecord& rec : firstRun) {
        EXPECT_EQ(rec.unitRun, first) << rec.action;
        EXPECT_EQ(rec.station, "PN-7") << rec.action;
    }
    EXPECT_EQ(all.back().action, "ActTAll") << "check-all's own record comes after its tests'";

    const std::string second = nextLoad.front().unitRun;
    // The time in the second id is that of the second load's record, not of the first run.
    EXPECT_TRUE(IsRunId(second, RunIdOf("PN-7", nextLoad.front(), 2))) << second;
    EXPECT_NE(second, first);
    EXPECT_EQ(second.substr(second.size() - 8), first.substr(first.size() - 8)) << "one tag a program run";
    EXPECT_EQ(nextTest.front().unitRun, second);
}

// With no load beforehand, the first recorded action opens run 1, a repeated test stays in it, and
// a later test-firmware load still moves on to run 2.
TEST(UnitRun, BeginsWithTheFirstRecordWhenTheStationStartsWithAUnitOnIt)
{
    // The clock starts two seconds before midnight. An id stamped with a moment after midnight
    // would carry 20260302 and miss the prefix made from the record's start on 20260301.
    RecordedStation r("station A\ncalendar 2026-03-01 23:59:58\n");
    EXPECT_EQ(r.s.station.UnitRun(), "") << "no run before the first record";
    r.s.station.Execute(ActDeviceCheck);  // a command: no record, no run
    EXPECT_EQ(r.s.station.UnitRun(), "");
    const auto test = r.Run(ActTGeneric);
    const auto again = r.Run(ActTGeneric);
    const auto load = r.Run(ActProbe20);
    EXPECT_TRUE(IsRunId(test.front().unitRun, RunIdOf("A", test.front(), 1))) << test.front().unitRun;
    EXPECT_EQ(again.front().unitRun, test.front().unitRun);
    EXPECT_TRUE(IsRunId(load.front().unitRun, RunIdOf("A", load.front(), 2))) << load.front().unitRun;
}

// Program runs started in one second on one station (or on two stations cloned with one
// host name) never share a unit run: six quick starts, six runs.
TEST(UnitRun, ProgramRunsStartedInOneSecondNeverShareARun)
{
    // A set drops duplicates, so its size reaches six only if the six ids all differ. Each pass
    // builds a new station with the same name and calendar, which leaves the random tag to tell
    // the runs apart.
    std::set<std::string> runs;
    for (int start = 0; start < 6; ++start) {
        RecordedStation r("station A\ncalendar 2026-03-01 10:00:00\n");
        runs.insert(r.Run(ActTGeneric).front().unitRun);
    }
    EXPECT_EQ(runs.size(), 6u);
}

// Each kind of failure and where its reason comes from.
TEST(FailureReason, IsTheErrorBoxTheProceduresOwnWordOrTheLogLineThatToldIt)
{
    // Each row gives the scenario that provokes the failure, the action and the reason expected in
    // the record. An empty reason means a pass, except for the ActPN420 row, which has its own
    // checks in the loop.
    const struct {
        const char* what;
        const char* scenario;
        TActionId action;
        std::string reason;
    } cases[] = {
        {"an error box", "unit 0900 reply 0000", ActTGeneric, "Не могу прервать операцию УОО"},
        {"the unit's result text", "unit 3D00 result 0xFB", ActTGeneric, UooChannel::UooErrorText(0xFB)},
        {"the operator stopped it", "operator progress cancel after 3s", ActTGeneric, "Операция прекращена"},
        {"a stand that never changes", "stand ind stuck low", ActTIndication, "Нет изменения уровня на вых. IND"},
        {"lost packets", "network lose share 22%", ActTNet, "Зафиксировано 11 ошибок"},
        {"the link test stopped by the operator", "operator progress cancel after 2s", ActTNet, "Операция прекращена"},
        {"a load that failed", "", ActPN420, ""},  // its error box, checked below
        {"the instruction refused", "operator instruction cancel", ActLineMsg, "Инструкция не подтверждена оператором"},
        // The receiver's closing lines after the operator's answer are not the reason.
        {"the message test stopped", "operator progress cancel after 2s", ActLineMsg, "Операция прекращена"},
        {"a faulty message", "receiver faulty 12 message 2 series 1", ActLineMsg,
         "Ошибка приема: " + UpoLink::UpoErrorText(12)},
        {"passed", "", ActTGeneric, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedStation r(c.scenario);
        // The path has to be changed before Run, so that the load meets a file that does not
        // exist.
        if (c.action == ActPN420)
            r.s.shell.settings.FESetupPN420 = "/nonexistent/PN420.hex";
        const auto recs = r.Run(c.action);
        ASSERT_EQ(recs.size(), 1u);
        const VerdictRecord& rec = recs.front();
        // A failed load is worded "не выполнено" where a failed test says "Ошибка", so this row is
        // checked apart and leaves the loop early.
        if (c.action == ActPN420) {
            EXPECT_EQ(rec.verdict, "не выполнено");
            EXPECT_FALSE(rec.error.empty());
            EXPECT_EQ(rec.reason, rec.error) << "a load's reason is its error box";
            continue;
        }
        EXPECT_EQ(rec.reason, c.reason) << rec.verdict;
        // The verdict follows from the reason: a row with no reason must read "Верно", any other
        // "Ошибка".
        EXPECT_EQ(rec.verdict, c.reason.empty() ? "Верно" : "Ошибка");
    }
}

TEST(FailureReason, OfCheckAllNamesTheTestsThatFailedWithTheirReasons)
{
    // Both rows use one scenario in which two requests end with code 0xFB, so only CBCheckAll
    // makes the difference. When it is off, the run stops at the first failure and names one test;
    // when it is on, both failed tests are named, joined by "; ".
    const std::string keyboard = UooChannel::UooErrorText(0xFB);
    const struct {
        const char* what;
        bool checkAll;
        std::string reason;
    } cases[] = {
        {"stopped by the General test", false, "Общий тест: " + keyboard},
        {"every test checked", true, "Общий тест: " + keyboard + "; Брелок: " + keyboard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedStation r("unit 3D00 result 0xFB\nunit 3514 result 0xFB\n");
        r.s.shell.settings.CBCheckAll = c.checkAll;
        const auto recs = r.Run(ActTAll);
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(recs.back().action, "ActTAll");
        EXPECT_EQ(recs.back().verdict, "Ошибка");
        EXPECT_EQ(recs.back().reason, c.reason);
        // The inner tests that passed must carry no reason, so the failures named in the summary
        // do not leak into their records.
        for (const VerdictRecord& rec : recs) {
            if (rec.verdict == "Верно") {
                EXPECT_EQ(rec.reason, "") << rec.action;
            }
        }
    }
}

TEST(Measured, TheLinkTestCountsThePacketsSentAndLost)
{
    // The rows sit on both sides of the pass limit for 50 packets: losing every fifth gives 50 / 5
    // = 10 lost and still passes, while 22% gives 11 lost and fails.
    const struct {
        const char* scenario;
        int lost;
        const char* verdict;
    } cases[] = {
        {"", 0, "Верно"},
        {"network lose every 5", 10, "Верно"},
        {"network lose share 22%", 11, "Ошибка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        RecordedStation r(c.scenario);
        const VerdictRecord rec = r.Run(ActTNet).front();
        EXPECT_EQ(rec.verdict, c.verdict);
        EXPECT_EQ(rec.packetsSent, 50);
        EXPECT_EQ(rec.packetsLost, c.lost);
        // This tests whether the optional holds a value, not what the value is: a stored code 0
        // would fail here too.
        EXPECT_FALSE(rec.unitResultCode) << "the unit is not asked in this test";
    }
}

TEST(Measured, TestsOfTheFrameKeepTheUnitsResultCodeWhenTheUnitEnded)
{
    // Code 0 and no code are different results: 0 is what the unit reported on a normal end,
    // nullopt means that it reported nothing.
    const struct {
        const char* scenario;
        std::optional<int> code;
    } cases[] = {
        {"", 0},
        {"unit 3D00 result 0xFB", 0xFB},
        {"operator progress cancel after 3s", std::nullopt},  // the operator ended it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        RecordedStation r(c.scenario);
        EXPECT_EQ(r.Run(ActTGeneric).front().unitResultCode, c.code);
    }
}

TEST(Measured, AdjustmentsTellHowTheyEnded)
{
    // An empty outcome marks the row where an error came before the operator's stop. The two
    // ActTRPNet rows with an outcome differ in whether the link had been up when the operator
    // ended it.
    const struct {
        const char* scenario;
        TActionId action;
        std::string outcome;
        std::optional<int> code;
    } cases[] = {
        {"", ActLineAdjust, "закончена УОО, код 0", 0},
        {"unit 2905 time never\noperator progress cancel after 2s", ActLineAdjust, "прервана оператором", std::nullopt},
        {"operator progress cancel after 2s", ActRXPNet, "прервана оператором", std::nullopt},
        {"operator progress cancel after 2s", ActTRPNet, "прервана оператором, связь была установлена", std::nullopt},
        {"network silent\noperator progress cancel after 2s", ActTRPNet, "", std::nullopt},  // an error first
        {"network answer 0000\noperator progress cancel after 2s", ActTRPNet, "прервана оператором, связи не было",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        RecordedStation r(c.scenario);
        // The value is set for every row, so the check on seParam below also shows that the other
        // adjustments leave it out of their records.
        r.s.shell.settings.SEParam = 5;
        const VerdictRecord rec = r.Run(c.action).front();
        EXPECT_EQ(rec.adjustmentOutcome, c.outcome);
        EXPECT_EQ(rec.unitResultCode, c.code);
        EXPECT_EQ(rec.seParam, c.action == ActLineAdjust ? std::optional<int>(5) : std::nullopt);
        // Being stopped by the operator still counts as "выполнено"; only the row that ended in an
        // error reads "не выполнено".
        EXPECT_EQ(rec.verdict, c.outcome.empty() ? "не выполнено" : "выполнено");
    }
}

TEST(WhereAndWithWhat, ThePortTheProgrammersAnswerAndTheReceiverOfTheSettings)
{
    RecordedStation r;
    r.s.shell.settings.CmBCOM = "COM3";
    // The blanks are deliberate: the record must hold "1234" without them.
    r.s.shell.settings.EdRQNum = " 1234 ";
    const VerdictRecord before = r.Run(ActTGeneric).front();
    EXPECT_EQ(before.programmerPort, "COM3");
    EXPECT_EQ(before.receiverNumber, "1234");
    EXPECT_EQ(before.programmerId, "") << "nothing asked of the programmer yet";

    r.s.station.Execute(ActDeviceCheck);
    std::string answered;
    // The programmer's answer is taken from the log line that the device check wrote, so the test
    // does not depend on the answer's exact wording. The prefix names COM3, the port set above.
    for (const std::string& line : r.s.shell.log)
        if (line.starts_with("Программатор на COM3: есть ("))
            answered = line.substr(std::string("Программатор на COM3: есть (").size());
    // pop_back on an empty string is undefined, so the test stops here if no such line was logged.
    ASSERT_FALSE(answered.empty());
    answered.pop_back();  // ")"
    // The record belongs to a later action than the check, yet it must carry the same answer.
    const VerdictRecord after = r.Run(ActProbe20).front();
    EXPECT_EQ(after.programmerId, answered);
}

TEST(UnitNumber, AskedBeforeTheLoadAndKeptInEveryRecordOfTheRun)
{
    RecordedStation r("operator unit-number A-17\n");
    r.s.shell.settings.AskUnitNumber = true;
    // The answers are used in order: first a number wrapped in blanks, a tab and a control
    // character, which must be stored as "ПН-0042", then nullopt, which stands for "Отмена".
    r.s.shell.unitNumberAnswers = {std::string(" \tПН-0042\x01 "), std::nullopt};
    const auto load = r.Run(ActProbe20);
    const auto test = r.Run(ActTGeneric);
    ASSERT_EQ(r.s.shell.unitNumberQuestions, 1) << "only the test-firmware load asks";
    EXPECT_EQ(load.front().unitNumber, "ПН-0042");
    EXPECT_EQ(test.front().unitNumber, "ПН-0042");

    // "Отмена": nothing is done, nothing recorded, the unit's run goes on.
    const std::string run = r.s.station.UnitRun();
    // The count is taken just before the cancelled load, so any command sent to the programmer
    // during it would show as a difference.
    const std::uint64_t commands = r.s.sim.programmer.CommandCount();
    // The log is emptied so that it can be compared whole with the single line a cancelled load
    // writes.
    r.s.shell.log.clear();
    EXPECT_TRUE(r.Run(ActProbe20).empty());
    EXPECT_EQ(r.s.shell.log, std::vector<std::string>{"Загрузка отменена"});
    EXPECT_EQ(r.s.sim.programmer.CommandCount(), commands) << "no device touched";
    EXPECT_EQ(r.s.station.UnitRun(), run);
    EXPECT_EQ(r.Run(ActTGeneric).front().unitNumber, "ПН-0042");

    // The scenario's operator answers once the planned answers are used up.
    const auto next = r.Run(ActProbe20);
    EXPECT_EQ(next.front().unitNumber, "A-17");
    // An answered load opens a new run, unlike the cancelled one above.
    EXPECT_NE(next.front().unitRun, run);
}

TEST(UnitNumber, OffNothingIsAskedAndTheLoadRunsAsEver)
{
    // Two stations do the same load, one asked and answered with an empty string, the other with
    // the question off. Both must succeed, with no number in the record.
    RecordedStation asked;
    asked.s.shell.settings.AskUnitNumber = true;
    asked.s.shell.unitNumberAnswers = {std::string()};  // an empty answer is an answer
    const auto askedLoad = asked.Run(ActProbe20);
    EXPECT_EQ(askedLoad.front().verdict, "выполнено");
    EXPECT_EQ(askedLoad.front().unitNumber, "");

    RecordedStation off;
    const auto load = off.Run(ActProbe20);
    EXPECT_EQ(off.s.shell.unitNumberQuestions, 0);
    EXPECT_EQ(load.front().unitNumber, "");
    EXPECT_EQ(load.front().verdict, "выполнено");
    EXPECT_EQ(off.s.shell.log.front(), "===Сохраняю установленные параметры======");
    // The same load, asked and answered with nothing, says the same to the operator (each
    // virtual station's demonstration firmware lies in a folder of its own).
    const auto withoutFiles = [](std::vector<std::string> log) {
        // The log is taken by value, so filtering leaves the station's own log whole for the size
        // comparison below.
        std::erase_if(log, [](const std::string& line) { return line.ends_with(".hex"); });
        return log;
    };
    EXPECT_EQ(withoutFiles(off.s.shell.log), withoutFiles(asked.s.shell.log));
    // Exactly one line may be filtered out; otherwise the comparison above could hide a real
    // difference between the logs.
    EXPECT_EQ(withoutFiles(off.s.shell.log).size(), off.s.shell.log.size() - 1);
}

// std::string(n, c) repeats a single char, but "ж" takes two bytes in UTF-8, so a text of such
// letters has to be built by appending.
std::string Repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST(UnitNumber, IsTrimmedAndCleanedNeverCut)
{
    // The values of 70 characters exceed the station's limit of 64 and must come back whole:
    // cleaning removes blanks and bad bytes, and length is judged elsewhere. Some literals are
    // split because a hex escape takes in every hex digit after it, so "\x7f" followed directly by
    // C would be read as one escape.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"  12345 \r\n", "12345"},
        {"A\tB\x7f" "C\x1b", "ABC"},
        {"\xC2\x85" "N\xC2\x9F" "1", "N1"},          // C1 controls
        {"N\xFF" "1\xE2\x82", "N1"},                 // broken UTF-8
        {std::string(70, '7'), std::string(70, '7')},
        {Repeated("ж", 70), Repeated("ж", 70)},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanUnitNumber(c.in), c.out) << c.in;
}

// A number longer than the station keeps is refused with its length and the limit, and
// asked for again; it is never cut, so two labels that differ after the limit stay two
// units. The limit counts characters, not bytes.
TEST(UnitNumber, OneTooLongIsRefusedAndAskedAgain)
{
    // The first two rows sit exactly at the limit, the last two one character over it. The
    // Cyrillic row of 65 has 130 bytes and four blanks around it, yet the message must say 65, so
    // the count is made in characters and after trimming. Each text in says is searched for within
    // the message, so a part of it is enough.
    const struct {
        const char* what;
        std::string answer;
        bool refused;
        const char* says;
    } cases[] = {
        {"64 digits", std::string(64, '7'), false, ""},
        {"64 Cyrillic letters (128 bytes)", Repeated("ж", 64), false, ""},
        {"65 digits", std::string(65, '7'), true, "Номер УОО не принят: в нем 65 символов, а станция хранит номер не длиннее 64 символов."},
        {"65 letters after trimming blanks", "  " + Repeated("ж", 65) + "  ", true, "в нем 65 символов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedStation r;
        r.s.shell.settings.AskUnitNumber = true;
        // The second answer is used only if the first is refused; in the accepted rows it stays
        // unasked, which the question count confirms.
        r.s.shell.unitNumberAnswers = {c.answer, std::string("SN-2")};
        const auto load = r.Run(ActProbe20);
        ASSERT_EQ(load.size(), 1u);
        if (!c.refused) {
            EXPECT_EQ(r.s.shell.unitNumberQuestions, 1);
            EXPECT_EQ(load.front().unitNumber, CleanUnitNumber(c.answer)) << "kept whole";
            continue;
        }
        EXPECT_EQ(r.s.shell.unitNumberQuestions, 2) << "asked again";
        ASSERT_FALSE(r.s.shell.messages.empty());
        EXPECT_NE(r.s.shell.messages.front().text.find(c.says), std::string::npos) << r.s.shell.messages.front().text;
        EXPECT_EQ(r.s.shell.messages.front().icon, TMsgIcon::Warning);
        EXPECT_EQ(load.front().unitNumber, "SN-2");
    }
}

// An error that ends an action's handler: the journal's Ошибка column holds the box as the
// operator read it, to the last character (the box ends a sentence with a full stop).
TEST(FailureReason, AnErrorThatEndedTheActionIsKeptAsItsBoxShowedIt)
{
    // The cut file announces 16 data bytes (10 in hex) in its Intel HEX line, but only five bytes
    // follow the record type.
    const struct {
        const char* what;
        const char* firmware;  // the working firmware's file's contents; none: no file
        const char* scenario;
    } cases[] = {
        {"a file that is not there", nullptr, ""},
        {"a file cut short", ":100000000C94300050\n", ""},
        {"a programmer that does not answer", nullptr, "programmer silent\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedStation r(c.scenario);
        const std::string file = ::testing::TempDir() + "PN420-cut.hex";
        // The rows share one file name in the temporary folder, so a file left by an earlier row
        // or test run is removed first.
        std::remove(file.c_str());
        // The stream is a temporary that closes at the end of this statement, so the contents are
        // on disk before the load reads them.
        if (c.firmware)
            std::ofstream(file) << c.firmware;
        r.s.shell.settings.FESetupPN420 = c.firmware ? file : "/nonexistent/PN420.hex";
        const auto recs = r.Run(ActPN420);
        ASSERT_EQ(recs.size(), 1u);
        ASSERT_FALSE(r.s.shell.messages.empty());
        // The last box shown is compared with both fields by full equality, so a lost full stop or
        // a shortened text would fail.
        EXPECT_EQ(recs.front().error, r.s.shell.messages.back().text);
        EXPECT_EQ(recs.front().reason, r.s.shell.messages.back().text);
    }
}

}  // namespace
