// The report reads what the station's own journal writes: every field back as it was.
#include "report/JournalReader.h"
#include "report/ReportFigures.h"
#include "station/StationRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs the station's writer and the report's reader against each other through real files. Four
// records of one run go through VerdictJournal into a temporary folder, ReadJournalFolder reads
// that folder back, and the second row is compared field by field with what was recorded;
// ComputeFigures then has to see one unit. The folder is removed before the test as well as after
// it, because rows left by an earlier run would break the count of four.
TEST(StationJournal, TheReportReadsBackEveryRecordTheStationWrites)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "report-station-journal";
    fs::remove_all(folder);
    std::vector<std::string> said;
    JournalPlace place;
    place.folder = (folder / "journal").string();
    place.pendingFolder = (folder / "pending").string();
    place.station = "ST-9";
    VerdictJournal journal(place, [&](const std::string& line) { said.push_back(line); });
    const std::int64_t start = 1'797'000'000;  // in December 2026
    const auto record = [&](int offset, const char* action, const char* verdict, double seconds) {
        VerdictRecord r;
        r.startedSeconds = start + offset;
        r.action = action;
        r.caption = "Название";
        r.verdict = verdict;
        r.durationSeconds = seconds;
        r.unitRun = "ST-9-20261210-100000-1";
        r.unitNumber = "0077";  // a spreadsheet would make it 77; the file keeps it as text
        r.station = "ST-9";
        return r;
    };
    VerdictRecord load = record(0, "ActProbe20", "выполнено", 20);
    load.firmwareFile = "Probe20.hex";
    load.firmwareSha256 = std::string(64, 'e');
    journal.Record(load);
    VerdictRecord failed = record(60, "ActTGeneric", "Ошибка", 1.25);
    failed.reason = "Нет связи; повтор\r\nне помог";
    failed.error = "<b>\"Ошибка\"</b>";
    journal.Record(failed);
    journal.Record(record(120, "ActTGeneric", "Верно", 1.5));
    journal.Record(record(180, "ActPN420", "выполнено", 15));
    // Checked before the reading, so that trouble the writer spoke of shows by its own text and
    // not as a wrong row count below.
    ASSERT_TRUE(said.empty()) << said.front();

    const Journal read = ReadJournalFolder((folder / "journal").string());
    EXPECT_EQ(read.SkippedRows(), 0u);
    ASSERT_EQ(read.rows.size(), 4u);
    // The record holds seconds, the row a local date and hour; LocalTimeOf gives the expected ones
    // in whatever time zone the test runs.
    const LocalTime t = LocalTimeOf(start + 60);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
    const JournalRow& row = read.rows[1];
    EXPECT_EQ(row.date, date);
    EXPECT_EQ(row.hour, t.hour);
    EXPECT_EQ(row.action, "ActTGeneric");
    EXPECT_EQ(row.verdict, "Ошибка");
    // A record is one line of the file: its line breaks come back as the "↵" they were written as.
    EXPECT_EQ(row.reason, "Нет связи; повтор↵не помог");
    EXPECT_EQ(row.error, failed.error);
    EXPECT_EQ(row.unitRun, "ST-9-20261210-100000-1");
    EXPECT_EQ(row.unitNumber, "0077");
    EXPECT_EQ(row.station, "ST-9");
    ASSERT_TRUE(row.seconds);
    EXPECT_DOUBLE_EQ(*row.seconds, 1.25);
    EXPECT_EQ(read.rows[0].firmwareSha256, std::string(64, 'e'));

    const ReportFigures figures = ComputeFigures(read.rows);
    ASSERT_EQ(figures.units.size(), 1u);
    // The test failed at 60 s, passed at 120 s, and the ActPN420 load followed at 180 s: through,
    // but not at the first try.
    EXPECT_EQ(figures.units[0].result, UnitResult::Retested);
    fs::remove_all(folder);
}

}  // namespace
