// Reading the journal's folder: today's and the older month files, by their headers,
// every row checked, and what is skipped counted against its file.
#include "report/JournalColumns.h"
#include "report/JournalReader.h"
#include "report/Report.h"
#include "report/ReportFigures.h"
#include "tests/report/ReportFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::size_t>;

// The counters sit in an array indexed by the value of SkipReason.
std::size_t Skipped(const JournalFile& file, SkipReason reason)
{
    return file.skipped[static_cast<std::size_t>(reason)];
}

TEST(JournalReader, ReadsEveryFileOfTheFolderAndCountsWhatItSkips)
{
    const Journal journal = ReadJournalFolder(FixtureFolder());
    // The totals are the sums over the four files checked below: 16 + 22 + 4 + 0 rows read, and 1
    // + 5 + 0 + 1 skipped. A change to a fixture file has to be carried into both places.
    ASSERT_EQ(journal.files.size(), 4u);
    EXPECT_EQ(journal.rows.size(), 42u);
    EXPECT_EQ(journal.SkippedRows(), 7u);

    const JournalFile* st1 = FileNamed(journal, "2026-12-ST1.csv");
    ASSERT_NE(st1, nullptr);
    EXPECT_EQ(st1->rowsRead, 16u);
    EXPECT_EQ(Skipped(*st1, SkipReason::FieldCount), 1u);
    EXPECT_EQ(st1->skippedLines.First(), (Lines{8}));

    const JournalFile* st2 = FileNamed(journal, "2026-12-ST2.csv");
    ASSERT_NE(st2, nullptr);
    EXPECT_EQ(st2->rowsRead, 22u);
    EXPECT_EQ(Skipped(*st2, SkipReason::FieldCount), 1u);
    EXPECT_EQ(Skipped(*st2, SkipReason::DateTime), 2u);  // 30 February, and "9:05:00"
    EXPECT_EQ(Skipped(*st2, SkipReason::Verdict), 1u);
    EXPECT_EQ(Skipped(*st2, SkipReason::OpenQuote), 1u);
    // The five lines match the five skipped rows counted above. They are line numbers in the file,
    // not row numbers, so the header and line breaks inside quotes count too.
    EXPECT_EQ(st2->skippedLines.First(), (Lines{9, 10, 15, 19, 21}));

    const JournalFile* old = FileNamed(journal, "2026-11.csv");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->rowsRead, 4u);
    EXPECT_EQ(old->SkippedRows(), 0u);

    const JournalFile* notes = FileNamed(journal, "notes.csv");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->rowsRead, 0u);
    // Passed over at its first line, and read no further.
    EXPECT_TRUE(notes->PassedOver());
    EXPECT_EQ(Skipped(*notes, SkipReason::NotAJournal), 1u);
    EXPECT_EQ(notes->skippedLines.First(), (Lines{1}));
}

TEST(JournalReader, RowsComeInTimeOrderWithTheirFieldsByColumnName)
{
    const Journal journal = ReadJournalFolder(FixtureFolder());
    ASSERT_FALSE(journal.rows.empty());
    // Date and time have a fixed width with the largest unit first, so comparing the joined text
    // compares the moments. Rows with the same time are allowed.
    for (std::size_t i = 1; i < journal.rows.size(); ++i)
        EXPECT_LE(journal.rows[i - 1].date + journal.rows[i - 1].time, journal.rows[i].date + journal.rows[i].time);

    // The older file: comma-separated, a quoted comma, no unit run, no station.
    const JournalRow& first = journal.rows.front();
    EXPECT_EQ(journal.files[first.file].name, "2026-11.csv");
    EXPECT_EQ(first.action, "ActProbe20");
    EXPECT_EQ(first.firmwareFile, "Probe20.hex");
    EXPECT_EQ(first.unitRun, "");
    EXPECT_EQ(first.station, "");
    EXPECT_EQ(journal.rows[2].error, "Предупреждение, \"повтор\"");
    // The duration is optional, so it is checked before it is read.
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

// Two fallbacks are checked. The duration in milliseconds is used when a row has both, as it is
// finer: 2450 ms gives 2.45 where the seconds column says 2.0. The station comes from the file
// name when the row's own field is empty.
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
    // The station is everything after the month's dash, so a dash inside the name stays in it. A
    // name without that part gives an empty text.
    EXPECT_EQ(StationOfFileName("2026-12-цех-2.csv"), "цех-2");
    EXPECT_EQ(StationOfFileName("2026-12.csv"), "");
    EXPECT_EQ(StationOfFileName("notes.csv"), "");
}

TEST(JournalReader, CalendarDates)
{
    // 2000 is a leap year because 400 divides it, while 1900 is not, so a rule of every fourth
    // year would fail on the second list. That list also holds dates of the wrong width, with
    // another separator, with a letter and with nothing at all.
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
    // The last column has a name the reader does not know, and it must neither spoil the row nor
    // shift the others. There is no station column, so the X checked below comes from the file
    // name.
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

// The station writes a text a spreadsheet would change with a tab in front, in quotes;
// the tab is no part of the text.
TEST(JournalReader, TheTabBeforeATextASpreadsheetWouldChangeIsNoPartOfIt)
{
    Journal journal;
    ReadJournalText(FileText("Дата;Время;Действие;Название;Итог;Ошибка;Длительность (с);Файл прошивки;SHA-256 прошивки;"
                             "Копия EEPROM;Номер УОО;Причина",
                             {"2026-12-05;07:08:09;ActTRelay;Реле;Ошибка;;1.5;;;;\"\t0012345\";\"\t=1+1\tи\t\""}),
                    "2026-12-X.csv", journal);
    ASSERT_EQ(journal.rows.size(), 1u);
    EXPECT_EQ(journal.rows[0].unitNumber, "0012345");
    // Exactly one leading tab is taken off. The tab inside the text and the one at its end stay,
    // so this is not a trim.
    EXPECT_EQ(journal.rows[0].reason, "=1+1\tи\t");
}

TEST(JournalReader, AHeaderWithoutTheFirstColumnsOrWithOneTwiceIsNoJournal)
{
    // Builds the smallest header that makes a journal, out of the same names the reader works
    // with. The row below has one field for each of its columns.
    std::string header;
    for (std::size_t i = 0; i < journal_columns::kFirstColumns; ++i)
        header += (i ? ";" : "") + std::string(journal_columns::kAll[i]);
    const std::string row = "2026-12-05;07:08:09;ActTRelay;Реле;Верно;;1.5;;;";
    struct Case {
        std::string header;
        std::size_t rows;
    };
    // The four headers are the full one, one without its first column, one with Дата twice, and
    // the full one behind a UTF-8 byte order mark, which must not become part of the first
    // column's name.
    for (const Case& c : {Case{header, 1}, Case{header.substr(header.find(';') + 1), 0},
                          Case{header + ";Дата", 0}, Case{"\xEF\xBB\xBF" + header, 1}}) {
        Journal journal;
        // The header with Дата twice has one column more, so its row gets one field more.
        // Otherwise the row could be dropped for its field count, and the test would not show that
        // the header was the reason.
        ReadJournalText(FileText(c.header, {row + (c.header.ends_with("Дата") ? ";x" : "")}), "f.csv", journal);
        EXPECT_EQ(journal.rows.size(), c.rows) << c.header;
        EXPECT_EQ(journal.SkippedRows(), c.rows ? 0u : 1u) << c.header;
    }
}

TEST(JournalReader, BlankLinesAreNoRowsAndAnEmptyFileIsNoProblem)
{
    Journal journal;
    ReadJournalText("", "2026-12-E.csv", journal);
    // A file holding nothing but the byte order mark counts as empty too, not as a file with a bad
    // header.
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
    // The link points at nothing, so the name shows up in the folder but the file cannot be
    // opened. It has to be listed with a problem, or its rows would be missing without a word.
    fs::create_symlink(folder / "nowhere", folder / "2026-12-L.csv");
    const Journal journal = ReadJournalFolder(folder.string());
    ASSERT_EQ(journal.files.size(), 1u);
    EXPECT_EQ(journal.files[0].name, "2026-12-L.csv");
    EXPECT_FALSE(journal.files[0].problem.empty());
    fs::remove_all(folder);
}

TEST(JournalReader, AFolderThatIsNotThereReadsAsNoFiles)
{
    // An absent folder is an ordinary state and leaves folderProblem empty. The next test covers
    // the folder that exists but cannot be entered, where the text must be set.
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
    // The link points to itself, so a path through it can never be resolved. This fails for every
    // user, root included.
    fs::create_symlink(base / "loop", base / "loop");
    const struct {
        const char* name;
        fs::path folder;
        bool asRoot;  // whether the case holds for root, whom no permission stops
    } cases[] = {
        {"a loop of links", base / "loop" / "journal", true},
        {"no right to read", base / "closed" / "journal", false},
    };
    // Rights are taken from the parent, not from the journal folder, so even asking whether the
    // journal folder exists fails. That must not be taken for an absent folder.
    fs::permissions(base / "closed", fs::perms::none);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.asRoot && ::geteuid() == 0)
            continue;
        const Journal journal = ReadJournalFolder(c.folder.string());
        EXPECT_TRUE(journal.files.empty());
        EXPECT_FALSE(journal.folderProblem.empty());
    }
    // The rights have to come back before the removal, which could not enter the folder otherwise
    // and would leave it behind for the next run.
    fs::permissions(base / "closed", fs::perms::owner_all);
    fs::remove_all(base);
#endif
}

// A folder of its own for a test, removed after it.
struct TempFolder {
    explicit TempFolder(const std::string& name) : path(fs::path(::testing::TempDir()) / name)
    {
        // A run that was broken off may have left the folder with its files, which would be read
        // as part of this test.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    void Put(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps the line ends as given on every platform. The name goes through u8path
        // because the tests use Cyrillic file names in UTF-8, which Windows would otherwise read
        // in its own code page.
        std::ofstream(path / fs::u8path(name), std::ios::binary) << text;
    }
    fs::path path;
};

// Gives nine records: three units, each with a load, a general test and a second load, an hour
// apart. Unit 2 fails its test. No two records are equal, so any duplicate a test finds was put
// there by that test.
std::vector<Record> LineARecords()
{
    std::vector<Record> records;
    for (int unit = 1; unit <= 3; ++unit) {
        const std::string run = "line-A-20261210-0" + std::to_string(unit) + "0000-" + std::to_string(unit);
        const std::string hour = "0" + std::to_string(unit);
        records.push_back({"2026-12-10", hour + ":00:00", "ActProbe20", "Загрузка Probe20", "выполнено", run});
        records.push_back({"2026-12-10", hour + ":01:00", "ActTGeneric", "Общий тест", unit == 2 ? "Ошибка" : "Верно",
                           run, unit == 2 ? "Нет ответа УОО" : ""});
        records.push_back({"2026-12-10", hour + ":05:00", "ActPN420", "Загрузка PN420", "выполнено", run});
    }
    return records;
}

// A copy of a month file beside it (Windows names it "… - копия.csv"), a copy made
// earlier in the month, a record written twice into its own file, an older file and its
// copy: every record counts once, and each file says how many of its records repeat
// which file's.
TEST(JournalReader, ARecordTwoFilesHoldCountsOnceAndTheFileThatRepeatsItIsNamed)
{
    const std::vector<Record> records = LineARecords();
    const std::string original = JournalText(records);
    std::vector<Record> twice = records;
    // Puts a copy of record 3, the first one of unit 2, right behind it, so the file holds ten
    // records of which nine are different.
    twice.insert(twice.begin() + 4, records[3]);
    // The older format has no run number to tell records apart. The two rows differ only in their
    // time, 08:15 and 08:16, and must both count, while the same rows in the copy must not.
    const std::string older = "Дата,Время,Действие,Название,Итог,Ошибка,Длительность (с),Файл прошивки,SHA-256 прошивки,"
                              "Копия EEPROM\r\n2026-11-20,08:15:00,ActTGeneric,Общий тест,Ошибка,Нет ответа УОО,5.0,,,\r\n"
                              "2026-11-20,08:16:00,ActTGeneric,Общий тест,Ошибка,Нет ответа УОО,5.0,,,\r\n";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::size_t rows;
        std::vector<std::tuple<std::string, std::size_t, std::string>> duplicates;  // file, how many, of which
    } cases[] = {
        {"a copy beside its original",
         {{"2026-12-line-A.csv", original}, {"2026-12-line-A - копия.csv", original}},
         9,
         {{"2026-12-line-A - копия.csv", 9, "2026-12-line-A.csv"}}},
        {"a copy made earlier in the month",
         {{"2026-12-line-A.csv", original},
          {"2026-12-line-A - копия.csv", JournalText({records.begin(), records.begin() + 4})}},
         9,
         {{"2026-12-line-A - копия.csv", 4, "2026-12-line-A.csv"}}},
        {"a record written twice", {{"2026-12-line-A.csv", JournalText(twice)}}, 9,
         {{"2026-12-line-A.csv", 1, "2026-12-line-A.csv"}}},
        {"an older file and its copy",
         {{"2026-11.csv", older}, {"Копия 2026-11.csv", older}},
         2,
         {{"Копия 2026-11.csv", 2, "2026-11.csv"}}},
    };
    // In byte order the name of a copy can come first, since a space sorts before a dot, yet the
    // copy is expected as the file that repeats and the month file as the source. The result must
    // not hang on the order in which the folder lists its files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each pass: its destructor empties the folder, so the files of one case do
        // not reach the next.
        const TempFolder folder("report-duplicates");
        for (const auto& [name, text] : c.files)
            folder.Put(name, text);
        const Journal journal = ReadJournalFolder(folder.path.string());
        EXPECT_EQ(journal.rows.size(), c.rows);
        std::size_t total = 0;
        for (const auto& [name, count, of] : c.duplicates) {
            const JournalFile* file = FileNamed(journal, name);
            ASSERT_NE(file, nullptr) << name;
            EXPECT_EQ(file->duplicates, count) << name;
            EXPECT_EQ(file->duplicatesOf, (std::vector<std::pair<std::string, std::size_t>>{{of, count}})) << name;
            // Repeats have a count of their own. They are good rows already taken from elsewhere,
            // so they must not show up as skipped.
            EXPECT_EQ(file->SkippedRows(), 0u) << name;
            total += count;
        }
        EXPECT_EQ(journal.Duplicates(), total);
        const std::string page = MakeReport({folder.path.string(), {}, "x"});
        // The sentence names one file with the whole total, which holds because each case has a
        // single file with repeats. A case with two such files would need another expected text.
        EXPECT_NE(page.find("Повторы записей не учтены: " + std::to_string(total) + " («" +
                            std::get<0>(c.duplicates.front()) + "» — " + std::to_string(total) + ")"),
                  std::string::npos);
    }

    // The figures of the folder with a copy are those of the month file alone.
    const TempFolder folder("report-duplicates-figures");
    folder.Put("2026-12-line-A.csv", original);
    folder.Put("2026-12-line-A - копия.csv", original);
    // Counted twice, the copy would give 18 rows, 2 failures and 6 loads of each firmware instead
    // of 9, 1 and 3.
    const ReportFigures figures = ComputeFigures(ReadJournalFolder(folder.path.string()).rows);
    EXPECT_EQ(figures.total.units, 3u);
    EXPECT_EQ(figures.total.rows, 9u);
    EXPECT_EQ(figures.total.unfinished, 1u);
    EXPECT_EQ(figures.failures, 1u);
    ASSERT_EQ(figures.firmware.size(), 2u);
    EXPECT_EQ(figures.firmware[0].loads, 3u);
}

// A source of `size` bytes of one pattern, counting how many of them it was asked for.
struct CountingSource {
    std::string pattern;
    std::size_t size;
    // Shared with the function that Source returns, which captures by value. A plain counter would
    // be copied, and the test would go on seeing 0.
    std::shared_ptr<std::size_t> given = std::make_shared<std::size_t>(0);

    ByteSource Source() const
    {
        return [pattern = pattern, size = size, given = given](char* buffer, std::size_t room) {
            // Once everything has been given this comes to 0, which tells the reader that the
            // source has ended.
            const std::size_t n = std::min(room, size - *given);
            // The position counts from the start of the whole source, not of this call, so a
            // pattern such as CR LF runs on unbroken when one buffer ends in the middle of it.
            for (std::size_t i = 0; i < n; ++i)
                buffer[i] = pattern[(*given + i) % pattern.size()];
            *given += n;
            return n;
        };
    }
};

// Whatever a file that is no journal holds, it is read no further than its first line,
// and that line no further than 64 KB: it costs as little as a short file.
TEST(JournalReader, AFileThatIsNoJournalIsPassedOverAtItsFirstLineAndReadNoFurther)
{
    constexpr std::size_t k50Megabytes = 50u * 1024 * 1024;
    // The binary pattern is built with its length, 7, because it starts with a zero byte and would
    // otherwise end up empty. An empty pattern would also break the remainder taken in Source.
    const struct {
        const char* name;
        std::string pattern;
    } cases[] = {
        {"one endless line", "x"},
        {"blank lines", "\n"},
        {"blank lines, CR LF", "\r\n"},
        {"a spreadsheet's export", "a,b,c\r\n1,2,3\r\n"},
        {"quotes", "\""},
        {"binary", std::string("\x00\xFF\x7F\r\x80;\"", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CountingSource source{c.pattern, k50Megabytes};
        Journal journal;
        ReadJournalStream(source.Source(), "junk.csv", journal);
        ASSERT_EQ(journal.files.size(), 1u);
        const JournalFile& file = journal.files[0];
        EXPECT_TRUE(file.PassedOver());
        EXPECT_TRUE(file.problem.empty());
        EXPECT_EQ(file.SkippedRows(), 1u);
        // This holds for the blank files too: a blank first line already settles that the file is
        // no journal, and the reader does not go looking for a header further down.
        EXPECT_EQ(file.skippedLines.First(), (Lines{1}));
        EXPECT_TRUE(journal.rows.empty());
        // The bound is twice the longest line, not once, which leaves room for input fetched in
        // blocks that reach past the line's end. Against 50 MB it still shows that the reading
        // stopped early.
        EXPECT_LE(*source.given, 2 * kLongestLine);
    }
}

// A line over 64 KB is no record: it is skipped as such, never held, and the rows after
// it are read. Up to 64 KB a line is a record like any other.
TEST(JournalReader, ALineOfMoreThan64KilobytesIsSkippedAsBadAndTheRowsAfterItAreRead)
{
    const Record good{"2026-12-10", "10:00:00", "ActTGeneric", "Общий тест", "Ошибка", "U", ""};
    // JournalText of no records is the header alone, so cutting off its length leaves just the row
    // with its CR LF.
    const std::string shortLine = JournalText({good}).substr(JournalText({}).size());
    // The length of the row with an empty reason, in bytes, as the Cyrillic letters take two each
    // in UTF-8. A reason of length - base letters then makes a line of exactly the wanted length:
    // for the first case, base + (kLongestLine - base) = kLongestLine.
    const std::size_t base = shortLine.size() - 2;  // without CR LF
    const struct {
        std::size_t length;
        // The first two cases sit on either side of the limit, a single byte apart. The third is
        // far longer, so its end has to be found many buffers later.
        bool read;
    } cases[] = {{kLongestLine, true}, {kLongestLine + 1, false}, {3u * 1024 * 1024, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Record padded = good;
        padded.reason = std::string(c.length - base, 'x');
        const Record after{"2026-12-10", "10:05:00", "ActTPower", "Источник питания", "Верно", "U", ""};
        Journal journal;
        ReadJournalText(JournalText({padded, after}), "2026-12-ST.csv", journal);
        ASSERT_EQ(journal.files.size(), 1u);
        const JournalFile& file = journal.files[0];
        ASSERT_EQ(journal.rows.size(), c.read ? 2u : 1u);
        // The row after the padded one is last in both outcomes, so this shows that reading picks
        // up again at the right place behind a skipped line.
        EXPECT_EQ(journal.rows.back().action, "ActTPower");
        EXPECT_EQ(Skipped(file, SkipReason::TooLong), c.read ? 0u : 1u);
        EXPECT_EQ(file.skippedLines.First(), c.read ? Lines{} : Lines{2});
        if (c.read) {
            // The reason has to arrive at its full length, as a row cut short at the limit would
            // otherwise pass for a good one.
            EXPECT_EQ(journal.rows.front().reason.size(), c.length - base);
        }
    }
}

// In a folder: the files that are no journal are named on the page, the journal is read.
TEST(JournalReader, TheReportNamesEveryFileItPassedOver)
{
    const TempFolder folder("report-junk");
    folder.Put("2026-12-line-A.csv", JournalText(LineARecords()));
    // One file is a single line with no end and the other nothing but line ends, so both ways of
    // being no journal are tried next to a real month file, whose nine rows must all come through.
    folder.Put("big.csv", std::string(3u * 1024 * 1024, 'x'));
    folder.Put("blank.csv", std::string(3u * 1024 * 1024, '\n'));
    const Journal journal = ReadJournalFolder(folder.path.string());
    EXPECT_EQ(journal.rows.size(), 9u);
    for (const char* name : {"big.csv", "blank.csv"}) {
        const JournalFile* file = FileNamed(journal, name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_TRUE(file->PassedOver()) << name;
    }
    const std::string page = MakeReport({folder.path.string(), {}, "x"});
    // Both names stand in one sentence, in name order and closed by a full stop, so the check also
    // shows that no third file is listed after them.
    EXPECT_NE(page.find("файл пропущен: «big.csv», «blank.csv»."), std::string::npos);
}

}  // namespace
