// Reading the journal's folder: today's and the older month files, by their headers,
// every row checked, and what is skipped counted against its file.
#include "report/JournalColumns.h"
#include "report/JournalReader.h"
#include "tests/report/ReportFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::size_t>;

std::size_t Skipped(const JournalFile& file, SkipReason reason)
{
    return file.skipped[static_cast<std::size_t>(reason)];
}

TEST(JournalReader, ReadsEveryFileOfTheFolderAndCountsWhatItSkips)
{
    const Journal journal = ReadJournalFolder(FixtureFolder());
    ASSERT_EQ(journal.files.size(), 4u);
    EXPECT_EQ(journal.rows.size(), 42u);
    EXPECT_EQ(journal.SkippedRows(), 9u);

    const JournalFile* st1 = FileNamed(journal, "2026-12-ST1.csv");
    ASSERT_NE(st1, nullptr);
    EXPECT_EQ(st1->rowsRead, 16u);
    EXPECT_EQ(Skipped(*st1, SkipReason::FieldCount), 1u);
    EXPECT_EQ(st1->skippedLines, (Lines{8}));

    const JournalFile* st2 = FileNamed(journal, "2026-12-ST2.csv");
    ASSERT_NE(st2, nullptr);
    EXPECT_EQ(st2->rowsRead, 22u);
    EXPECT_EQ(Skipped(*st2, SkipReason::FieldCount), 1u);
    EXPECT_EQ(Skipped(*st2, SkipReason::DateTime), 2u);  // 30 February, and "9:05:00"
    EXPECT_EQ(Skipped(*st2, SkipReason::Verdict), 1u);
    EXPECT_EQ(Skipped(*st2, SkipReason::OpenQuote), 1u);
    EXPECT_EQ(st2->skippedLines, (Lines{9, 10, 15, 19, 21}));

    const JournalFile* old = FileNamed(journal, "2026-11.csv");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->rowsRead, 4u);
    EXPECT_EQ(old->SkippedRows(), 0u);

    const JournalFile* notes = FileNamed(journal, "notes.csv");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->rowsRead, 0u);
    EXPECT_EQ(Skipped(*notes, SkipReason::NotAJournal), 3u);
    EXPECT_EQ(notes->skippedLines, (Lines{1, 2, 3}));
}

TEST(JournalReader, RowsComeInTimeOrderWithTheirFieldsByColumnName)
{
    const Journal journal = ReadJournalFolder(FixtureFolder());
    ASSERT_FALSE(journal.rows.empty());
    for (std::size_t i = 1; i < journal.rows.size(); ++i)
        EXPECT_LE(journal.rows[i - 1].date + journal.rows[i - 1].time, journal.rows[i].date + journal.rows[i].time);

    // The older file: comma-separated, a quoted comma, no unit run, no station.
    const JournalRow& first = journal.rows.front();
    EXPECT_EQ(first.file, "2026-11.csv");
    EXPECT_EQ(first.action, "ActProbe20");
    EXPECT_EQ(first.firmwareFile, "Probe20.hex");
    EXPECT_EQ(first.unitRun, "");
    EXPECT_EQ(first.station, "");
    EXPECT_EQ(journal.rows[2].error, "Предупреждение, \"повтор\"");
    ASSERT_TRUE(journal.rows[2].seconds);
    EXPECT_DOUBLE_EQ(*journal.rows[2].seconds, 10.0);

    // A reason holding ";" and a line break, read whole; the row after it is read too.
    const auto generic = std::find_if(journal.rows.begin(), journal.rows.end(), [](const JournalRow& row) {
        return row.unitRun == "ST2-20261201-110000-1" && row.action == "ActTGeneric";
    });
    ASSERT_NE(generic, journal.rows.end());
    EXPECT_EQ(generic->reason, "Нет связи; повтор\r\nне помог");
    EXPECT_EQ(generic->line, 4u);
    EXPECT_EQ(generic->hour, 11);
    EXPECT_EQ((generic + 1)->verdict, "Верно");
    EXPECT_EQ((generic + 1)->line, 6u);
}

TEST(JournalReader, TheMillisecondsWinOverTheSecondsAndTheFileNamesAStationTheRowDoesNot)
{
    const Journal journal = ReadJournalFolder(FixtureFolder());
    const auto find = [&](const std::string& run, const std::string& action) {
        return *std::find_if(journal.rows.begin(), journal.rows.end(),
                             [&](const JournalRow& row) { return row.unitRun == run && row.action == action; });
    };
    const JournalRow power = find("ST1-20261201-090000-1", "ActTPower");
    ASSERT_TRUE(power.seconds);
    EXPECT_DOUBLE_EQ(*power.seconds, 2.45);  // "2.0" s, 2450 ms
    EXPECT_EQ(find("ST2-20261203-080000-4", "ActTPower").station, "ST2");  // empty Станция
    EXPECT_EQ(find("ST1-20261201-090000-1", "ActTPower").station, "ST1");
}

TEST(JournalReader, StationOfFileName)
{
    EXPECT_EQ(StationOfFileName("2026-12-ST1.csv"), "ST1");
    EXPECT_EQ(StationOfFileName("2026-12-цех-2.csv"), "цех-2");
    EXPECT_EQ(StationOfFileName("2026-12.csv"), "");
    EXPECT_EQ(StationOfFileName("notes.csv"), "");
}

TEST(JournalReader, CalendarDates)
{
    for (const char* good : {"2026-12-31", "2024-02-29", "2000-02-29"})
        EXPECT_TRUE(IsCalendarDate(good)) << good;
    for (const char* bad : {"2026-02-29", "1900-02-29", "2026-13-01", "2026-00-10", "2026-12-00", "2026-12-32",
                            "2026-1-01", "26-12-01", "2026/12/01", "2026-12-0a", ""})
        EXPECT_FALSE(IsCalendarDate(bad)) << bad;
}

// One journal file's rows with a header of the columns given.
std::string FileText(const std::string& header, const std::vector<std::string>& rows)
{
    std::string text = header + "\r\n";
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

TEST(JournalReader, ColumnsAreFoundByNameInWhateverOrder)
{
    Journal journal;
    ReadJournalText(FileText("Итог;Время;Действие;Дата;Название;Ошибка;Длительность (с);Файл прошивки;SHA-256 прошивки;"
                             "Копия EEPROM;Прогон;Столбец из будущего",
                             {"Верно;07:08:09;ActTRelay;2026-12-05;Реле;;1.5;;;;R-1;что угодно"}),
                    "2026-12-X.csv", journal);
    ASSERT_EQ(journal.rows.size(), 1u);
    const JournalRow& row = journal.rows.front();
    EXPECT_EQ(row.date, "2026-12-05");
    EXPECT_EQ(row.time, "07:08:09");
    EXPECT_EQ(row.hour, 7);
    EXPECT_EQ(row.action, "ActTRelay");
    EXPECT_EQ(row.verdict, "Верно");
    EXPECT_EQ(row.unitRun, "R-1");
    EXPECT_EQ(row.station, "X");
}

TEST(JournalReader, AHeaderWithoutTheFirstColumnsOrWithOneTwiceIsNoJournal)
{
    std::string header;
    for (std::size_t i = 0; i < journal_columns::kFirstColumns; ++i)
        header += (i ? ";" : "") + std::string(journal_columns::kAll[i]);
    const std::string row = "2026-12-05;07:08:09;ActTRelay;Реле;Верно;;1.5;;;";
    struct Case {
        std::string header;
        std::size_t rows;
    };
    for (const Case& c : {Case{header, 1}, Case{header.substr(header.find(';') + 1), 0},
                          Case{header + ";Дата", 0}, Case{"\xEF\xBB\xBF" + header, 1}}) {
        Journal journal;
        ReadJournalText(FileText(c.header, {row + (c.header.ends_with("Дата") ? ";x" : "")}), "f.csv", journal);
        EXPECT_EQ(journal.rows.size(), c.rows) << c.header;
        EXPECT_EQ(journal.SkippedRows(), c.rows ? 0u : 2u) << c.header;
    }
}

TEST(JournalReader, BlankLinesAreNoRowsAndAnEmptyFileIsNoProblem)
{
    Journal journal;
    ReadJournalText("", "2026-12-E.csv", journal);
    ReadJournalText("\xEF\xBB\xBF", "2026-12-F.csv", journal);
    ASSERT_EQ(journal.files.size(), 2u);
    EXPECT_EQ(journal.SkippedRows(), 0u);
    EXPECT_TRUE(journal.files[0].problem.empty());
}

TEST(JournalReader, AFileThatCannotBeReadIsListedWithTheReason)
{
#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link needs a privilege on Windows";
#endif
    const fs::path folder = fs::path(::testing::TempDir()) / "report-unreadable";
    fs::remove_all(folder);
    fs::create_directories(folder / "2026-12-D.csv");  // a folder by a journal's name: not listed
    fs::create_symlink(folder / "nowhere", folder / "2026-12-L.csv");
    const Journal journal = ReadJournalFolder(folder.string());
    ASSERT_EQ(journal.files.size(), 1u);
    EXPECT_EQ(journal.files[0].name, "2026-12-L.csv");
    EXPECT_FALSE(journal.files[0].problem.empty());
    fs::remove_all(folder);
}

TEST(JournalReader, AFolderThatIsNotThereReadsAsNoFiles)
{
    const Journal journal = ReadJournalFolder((fs::path(::testing::TempDir()) / "no-such-journal").string());
    EXPECT_TRUE(journal.files.empty());
    EXPECT_TRUE(journal.folderProblem.empty());
}

// A folder that is there but cannot be looked into (a share gone away, no right to read
// it, a loop of links) is said on the page, never read as an empty journal.
TEST(JournalReader, AFolderThatCannotBeReachedIsSaidNotReadAsEmpty)
{
#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link needs a privilege on Windows";
#else
    const fs::path base = fs::path(::testing::TempDir()) / "unreachable-journal";
    fs::remove_all(base);
    fs::create_directories(base / "closed" / "journal");
    std::ofstream(base / "closed" / "journal" / "2026-12-ST1.csv") << "x\n";
    fs::create_symlink(base / "loop", base / "loop");
    const struct {
        const char* name;
        fs::path folder;
        bool asRoot;  // whether the case holds for root, whom no permission stops
    } cases[] = {
        {"a loop of links", base / "loop" / "journal", true},
        {"no right to read", base / "closed" / "journal", false},
    };
    fs::permissions(base / "closed", fs::perms::none);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.asRoot && ::geteuid() == 0)
            continue;
        const Journal journal = ReadJournalFolder(c.folder.string());
        EXPECT_TRUE(journal.files.empty());
        EXPECT_FALSE(journal.folderProblem.empty());
    }
    fs::permissions(base / "closed", fs::perms::owner_all);
    fs::remove_all(base);
#endif
}

}  // namespace
