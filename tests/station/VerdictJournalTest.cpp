// The verdict journal's files: their names, their format, the records that wait while
// the journal's folder cannot be written, and two stations starting one month at once.
#include "platform/AppendFile.h"
#include "station/StationRecords.h"
#include "tests/station/RecordFiles.h"
#include "tests/support/SystemText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <thread>

#ifndef _WIN32
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using namespace records_test;

TEST(VerdictJournal, HeaderIsTheByteOrderMarkAndTheColumnsBySemicolons)
{
    EXPECT_EQ(std::string(VerdictJournal::kHeader),
              "\xEF\xBB\xBF"
              "Дата;Время;Действие;Название;Итог;Ошибка;Длительность (с);Файл прошивки;SHA-256 прошивки;"
              "Копия EEPROM;Прогон;Номер УОО;Станция;Оператор;Версия программы;Порт программатора;"
              "Программатор;Номер УПО;Причина;Код результата УОО;Послано пакетов;Потеряно пакетов;SEParam;"
              "Подстройка;Длительность (мс);Ошибочных сообщений;Неисправности стенда\r\n");
}

TEST(VerdictJournal, EveryFieldGoesToItsColumn)
{
    VerdictRecord r;
    r.startedSeconds = Local(2026, 12, 5, 7, 8, 9);
    r.action = "ActAdjustLine";
    r.caption = "Подстройка линии";
    r.verdict = "выполнено";
    r.error = "ошибка";
    r.durationSeconds = 3.25;
    r.firmwareFile = "pn420.hex";
    r.firmwareSha256 = "ab12";
    r.eepromBackup = "eeprom-1.hex";
    r.unitRun = "PN-1-20261205-070000-2";
    r.unitNumber = "000123";
    r.station = "PN-1";
    r.operatorName = "ivanov";
    r.programVersion = "v1.4-3-gdeadbee";
    r.programmerPort = "COM3";
    r.programmerId = "AVR ISP";
    r.receiverNumber = "4711";
    r.reason = "причина";
    r.unitResultCode = 7;
    r.packetsSent = 100;
    r.packetsLost = 2;
    r.seParam = 31;
    r.adjustmentOutcome = "найдено";
    r.faultyMessages = 3;
    r.standFaults = "stand ind stuck high; network silent";
    // The CSV as it stands: the unit number with leading zeros carries the spreadsheet's tab.
    const auto records = ParseJournal(VerdictJournal::CsvLine(r));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->front(),
              (Lines{"2026-12-05", "07:08:09", "ActAdjustLine", "Подстройка линии", "выполнено", "ошибка", "3.2",
                     "pn420.hex", "ab12", "eeprom-1.hex", "PN-1-20261205-070000-2", "\t000123", "PN-1", "ivanov",
                     "v1.4-3-gdeadbee", "COM3", "AVR ISP", "4711", "причина", "7", "100", "2", "31", "найдено",
                     "3250", "3", "stand ind stuck high; network silent"}));

    // The numbers not measured stay empty, not 0.
    const auto unmeasured = ParseJournal(VerdictJournal::CsvLine(VerdictRecord{}));
    ASSERT_TRUE(unmeasured.has_value());
    const Lines& fields = unmeasured->front();
    ASSERT_EQ(fields.size(), kJournalColumns.size());
    EXPECT_EQ(Lines(fields.begin() + 19, fields.begin() + 23), (Lines{"", "", "", ""}));
    EXPECT_EQ(fields.back(), "");
}

TEST(VerdictJournal, FieldsWithTheSeparatorOrQuotesAreQuotedAndLineEndsShownOnOneLine)
{
    const struct {
        const char* text;
        const char* written;
        const char* read;  // nullptr: as the text
    } cases[] = {
        {"Ответ 1;2", "\"Ответ 1;2\"", nullptr},
        {"Ответ \"А\"", "\"Ответ \"\"А\"\"\"", nullptr},
        // A record is one physical line, whatever its fields bring.
        {"строка\nвторая", "строка↵вторая", "строка↵вторая"},
        {"строка\r\nвторая", "строка↵вторая", "строка↵вторая"},
        {"\"А;\rБ", "\"\"\"А;↵Б\"", "\"А;↵Б"},
        {"\"", "\"\"\"\"", nullptr},
        {"1,5 В", "1,5 В", nullptr},  // a comma is no separator here
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        VerdictRecord r;
        r.verdict = "Верно";
        r.error = c.text;
        r.reason = c.text;
        const std::string line = VerdictJournal::CsvLine(r);
        EXPECT_NE(line.find(";Верно;" + std::string(c.written) + ";"), std::string::npos) << line;
        EXPECT_NE(line.find(";;" + std::string(c.written) + ";"), std::string::npos) << line;
        const auto records = ParseJournal(line);
        ASSERT_TRUE(records.has_value()) << line;
        ASSERT_EQ(records->size(), 1u) << line;
        ASSERT_EQ(records->front().size(), kJournalColumns.size()) << line;
        EXPECT_EQ(records->front()[5], c.read ? c.read : c.text);
        EXPECT_EQ(records->front()[18], c.read ? c.read : c.text);
        EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << "one physical line";
    }
}

// A unit number typed or scanned as a formula, with leading zeros or with a sign stays
// the text it is when the file is opened by double-click in a spreadsheet: a tab in front,
// in quotes. A plain number and the measured numbers are written as they are.
TEST(VerdictJournal, TextsASpreadsheetWouldChangeGetATabInFront)
{
    const struct {
        std::string number;
        std::string written;
    } cases[] = {
        {"=HYPERLINK(\"http://x\";\"y\")", "\"\t=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
        {"0012345", "\"\t0012345\""},
        {"+79161234567", "\"\t+79161234567\""},
        {"-5", "\"\t-5\""},
        {"@SUM(1)", "\"\t@SUM(1)\""},
        {"1234567890123456", "\"\t1234567890123456\""},  // more digits than a spreadsheet keeps
        {"123456789012345", "123456789012345"},
        {"0", "0"},
        {"SN-0012", "SN-0012"},
        {"12345", "12345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        VerdictRecord r;
        r.unitNumber = c.number;
        r.unitResultCode = 0;
        r.durationSeconds = 1.5;
        const std::string line = VerdictJournal::CsvLine(r);
        EXPECT_NE(line.find(";" + c.written + ";"), std::string::npos) << line;
        EXPECT_EQ(line.find('\t'), c.written.find('\t') == std::string::npos ? std::string::npos : line.find('\t'));
        EXPECT_NE(line.find(";1.5;"), std::string::npos) << "numbers as they are: " << line;
    }
}

TEST(VerdictJournal, FileNameIsTheMonthAndTheStationMadeSafe)
{
    const struct {
        int year, month;
        std::string station;
        std::string name;
    } cases[] = {
        {2026, 12, "PN-STAND-2", "2026-12-PN-STAND-2.csv"},
        {2027, 1, "stand_1.lab", "2027-01-stand_1.lab.csv"},
        {2026, 3, "", "2026-03-station.csv"},
        {2026, 3, "a b/c\\d:e*f?\"g<h>i|j", "2026-03-a_b_c_d_e_f__g_h_i_j.csv"},
        {2026, 3, "Стенд-1", "2026-03-Стенд-1.csv"},
        {2026, 3, ".hidden", "2026-03-_hidden.csv"},
        {2026, 3, "..", "2026-03-_..csv"},
        {2026, 3, std::string("a\0b\n", 4), "2026-03-a_b_.csv"},
        {2026, 3, std::string(80, 'x'), "2026-03-" + std::string(64, 'x') + ".csv"},
        // Cut at a whole character: 63 ASCII bytes, then a two-byte letter that would not fit.
        {2026, 3, std::string(63, 'x') + "ЖЖ", "2026-03-" + std::string(63, 'x') + ".csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JournalFileName(c.year, c.month, c.station), c.name) << c.station;
}

// A journal on a folder of its own, with its pending folder beside it, and what it told
// the window.
struct PendingFixture : ::testing::Test {
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("journal-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::path journalFolder = folder / "share";
    fs::path pendingFolder = folder / "journal-pending";
    Lines reports;

    PendingFixture() { fs::remove_all(folder); }
    ~PendingFixture() override { fs::remove_all(folder); }

    // The journal of one run of the program.
    VerdictJournal NewJournal()
    {
        return VerdictJournal({journalFolder.string(), pendingFolder.string(), "PN-1"},
                              [this](const std::string& line) { reports.push_back(line); });
    }

    // Puts a regular file where the folder should be: the folder cannot be written then,
    // even by root.
    static void Block(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "not a folder";
    }

    static VerdictRecord Record(int month, int minute, const std::string& caption)
    {
        VerdictRecord r;
        r.startedSeconds = Local(2026, month, 15, 10, minute, 0);
        r.action = "ActTGeneric";
        r.caption = caption;
        r.verdict = "Верно";
        return r;
    }

    static std::string LinesOf(std::initializer_list<VerdictRecord> records)
    {
        std::string text;
        for (const VerdictRecord& r : records)
            text += VerdictJournal::CsvLine(r);
        return text;
    }

    int Said(const std::string& start) const
    {
        return static_cast<int>(std::count_if(reports.begin(), reports.end(),
                                              [&](const std::string& line) { return line.starts_with(start); }));
    }
};

TEST_F(PendingFixture, RecordsWaitWhileTheFolderCannotBeWrittenAndComeInOrderOnce)
{
    const std::string name = "2026-12-PN-1.csv";
    const VerdictRecord first = Record(12, 1, "первая"), second = Record(12, 2, "вторая; с кавычкой \""),
                        third = Record(12, 3, "третья"), fourth = Record(12, 4, "четвертая");
    {
        VerdictJournal journal = NewJournal();
        journal.Record(first);  // the month's file exists before the share goes away
        fs::rename(journalFolder, folder / "share-away");
        Block(journalFolder);
        journal.Record(second);
        journal.Record(third);
    }
    EXPECT_EQ(Contents(pendingFolder / name), LinesOf({second, third})) << "the exact lines, no header";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].starts_with("Журнал проверок не записан: ")) << reports[0];
    EXPECT_TRUE(reports[0].ends_with("; записи ждут в " + (pendingFolder / name).string())) << reports[0];

    // The next run finds the share again.
    fs::remove(journalFolder);
    fs::rename(folder / "share-away", journalFolder);
    VerdictJournal journal = NewJournal();
    journal.Record(fourth);
    journal.Record(Record(12, 5, "пятая"));
    EXPECT_EQ(Contents(journalFolder / name),
              std::string(VerdictJournal::kHeader) + LinesOf({first, second, third, fourth, Record(12, 5, "пятая")}));
    EXPECT_EQ(FileNames(pendingFolder), Lines{});
    EXPECT_EQ(FileNames(journalFolder), Lines{name}) << "no temporary file left";
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(Said("Журнал проверок не записан: "), 1);
    EXPECT_EQ(Said("Отложенные записи журнала проверок дописаны в " + (journalFolder / name).string()), 1);
}

TEST_F(PendingFixture, AMonthStartedWhileWaitingGetsOneHeaderAndEveryMonthItsRecords)
{
    Block(journalFolder);
    VerdictJournal journal = NewJournal();
    const VerdictRecord november = Record(11, 1, "ноябрь"), december = Record(12, 1, "декабрь"),
                        later = Record(12, 2, "позже");
    journal.Record(november);
    journal.Record(december);
    journal.Record(later);
    EXPECT_EQ(Said("Журнал проверок не записан: "), 1) << "once for the whole series";
    EXPECT_EQ(FileNames(pendingFolder), (Lines{"2026-11-PN-1.csv", "2026-12-PN-1.csv"}));

    fs::remove(journalFolder);
    journal.Record(Record(12, 3, "снова"));
    EXPECT_EQ(Contents(journalFolder / "2026-11-PN-1.csv"), std::string(VerdictJournal::kHeader) + LinesOf({november}));
    EXPECT_EQ(Contents(journalFolder / "2026-12-PN-1.csv"),
              std::string(VerdictJournal::kHeader) + LinesOf({december, later, Record(12, 3, "снова")}));
    EXPECT_EQ(reports, (Lines{reports[0], "Отложенные записи журнала проверок дописаны в " +
                                                (journalFolder / "2026-11-PN-1.csv").string(),
                                "Отложенные записи журнала проверок дописаны в " +
                                    (journalFolder / "2026-12-PN-1.csv").string()}));

    // A new series is told again.
    fs::remove_all(journalFolder);
    Block(journalFolder);
    journal.Record(Record(12, 4, "еще"));
    EXPECT_EQ(Said("Журнал проверок не записан: "), 2);
}

#ifdef TESTPN_HAS_ROOM_LEFT
// A record whose month still has records waiting waits behind them, even when it alone
// would fit: the month file keeps the order the records were made in.
TEST_F(PendingFixture, ARecordWaitsBehindTheRecordsOfItsMonth)
{
    const std::string name = "2026-12-PN-1.csv";
    VerdictJournal journal = NewJournal();
    const VerdictRecord first = Record(12, 1, "первая"), big = Record(12, 2, std::string(150, 'b')),
                        small = Record(12, 3, "малая"), last = Record(12, 4, "последняя");
    journal.Record(first);
    const auto room = VerdictJournal::CsvLine(big).size() - 1;
    ASSERT_LT(VerdictJournal::CsvLine(small).size(), room);
    ASSERT_GT(fs::file_size(journalFolder / name), 2 * room) << "the pending file fits in the same room";
    {
        const RoomLeft full(journalFolder / name, room);
        journal.Record(big);    // does not fit: waits
        journal.Record(small);  // would fit, but the big one could not be written before it
    }
    EXPECT_EQ(Contents(pendingFolder / name), LinesOf({big, small}));
    journal.Record(last);
    EXPECT_EQ(Contents(journalFolder / name), std::string(VerdictJournal::kHeader) + LinesOf({first, big, small, last}));
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(Said("Журнал проверок не записан: " + SystemText(EFBIG) + "; записи ждут в "), 1);
}
#endif

TEST_F(PendingFixture, ARecordThatCannotWaitEitherIsToldWithItsLineEveryTime)
{
    Block(journalFolder);
    Block(pendingFolder);
    VerdictJournal journal = NewJournal();
    const VerdictRecord records[] = {Record(12, 1, "первая"), Record(12, 2, "вторая\nстрока")};
    for (const VerdictRecord& r : records)
        journal.Record(r);
    ASSERT_EQ(reports.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string line = VerdictJournal::CsvLine(records[i]);
        EXPECT_TRUE(reports[i].starts_with("Запись журнала проверок потеряна: ")) << reports[i];
        EXPECT_TRUE(reports[i].ends_with(": " + line.substr(0, line.size() - 2))) << reports[i];
    }
    EXPECT_EQ(Said("Журнал проверок не записан: "), 0);
}

TEST_F(PendingFixture, RecordsLeftWaitingByAnEarlierRunAreWrittenAtTheNextRecord)
{
    // A power cut took the end of the last line waiting.
    const std::string second = VerdictJournal::CsvLine(Record(12, 2, "вторая"));
    const std::string waiting = VerdictJournal::CsvLine(Record(12, 1, "первая")) + second.substr(0, second.size() - 2);
    fs::create_directories(pendingFolder);
    std::ofstream(pendingFolder / "2026-12-PN-1.csv", std::ios::binary) << waiting;
    std::ofstream(pendingFolder / ".2026-12-PN-1.csv.17.0.tmp", std::ios::binary) << "not a month's records";

    NewJournal().Record(Record(12, 3, "третья"));
    EXPECT_EQ(Contents(journalFolder / "2026-12-PN-1.csv"),
              std::string(VerdictJournal::kHeader) + LinesOf({Record(12, 1, "первая"), Record(12, 2, "вторая"),
                                                            Record(12, 3, "третья")}));
    EXPECT_EQ(FileNames(pendingFolder), Lines{});
    EXPECT_TRUE(fs::exists(pendingFolder / ".2026-12-PN-1.csv.17.0.tmp")) << "not a month's records: left alone";
    EXPECT_EQ(reports, Lines{"Отложенные записи журнала проверок дописаны в " +
                               (journalFolder / "2026-12-PN-1.csv").string()});
}

// Two PCs cloned with one host name share a station's name but not a data folder: each
// installation has its own id, and the one that did not write under the name first writes
// files of its own, so their rows never interleave in one file.
TEST_F(PendingFixture, TwoInstallationsOfOneStationNameWriteFilesOfTheirOwn)
{
    const std::string first = InstallationId((folder / "pc-1").string());
    const std::string second = InstallationId((folder / "pc-2").string());
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 8u);
    ASSERT_NE(first, second);
    EXPECT_EQ(InstallationId((folder / "pc-1").string()), first) << "kept in its data folder";

    const auto journalOf = [&](const std::string& installation) {
        return VerdictJournal({journalFolder.string(), (folder / installation / "pending").string(), "PN-1", installation},
                              [this](const std::string& line) { reports.push_back(line); });
    };
    VerdictJournal one = journalOf(first);
    VerdictJournal two = journalOf(second);
    one.Record(Record(12, 1, "первая"));
    two.Record(Record(12, 2, "вторая"));
    one.Record(Record(12, 3, "третья"));
    EXPECT_EQ(FileNames(journalFolder), (Lines{"2026-12-PN-1-" + second + ".csv", "2026-12-PN-1.csv"}));
    EXPECT_EQ(Contents(journalFolder / "2026-12-PN-1.csv"),
              std::string(VerdictJournal::kHeader) + LinesOf({Record(12, 1, "первая"), Record(12, 3, "третья")}));
    EXPECT_EQ(Contents(journalFolder / ("2026-12-PN-1-" + second + ".csv")),
              std::string(VerdictJournal::kHeader) + LinesOf({Record(12, 2, "вторая")}));
    // The first installation keeps its plain name in later runs too.
    journalOf(first).Record(Record(12, 4, "четвёртая"));
    EXPECT_EQ(FileNames(journalFolder).size(), 2u);
}

// A pending folder set to the journal's own folder would append every month file to
// itself at the next record; it is not used as one.
TEST_F(PendingFixture, APendingFolderThatIsTheJournalsOwnIsNotUsed)
{
    for (const fs::path& pending : {journalFolder, journalFolder / "." / ""}) {
        fs::remove_all(journalFolder);
        VerdictJournal journal({journalFolder.string(), pending.string(), "PN-1"},
                               [this](const std::string& line) { reports.push_back(line); });
        journal.Record(Record(12, 1, "первая"));
        journal.Record(Record(12, 2, "вторая"));
        EXPECT_EQ(Contents(journalFolder / "2026-12-PN-1.csv"),
                  std::string(VerdictJournal::kHeader) + LinesOf({Record(12, 1, "первая"), Record(12, 2, "вторая")}))
            << pending;
    }
    EXPECT_EQ(reports, Lines{});
}

// Stations on one share starting the same month at the same moment: one of them creates
// the file with its header, the others append to it; nobody's record is lost or broken.
TEST_F(PendingFixture, WritersStartingOneMonthAtOnceLeaveOneHeaderAndEveryRecord)
{
    constexpr int kRounds = 150;
    constexpr int kWriters = 4;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path share = folder / ("round-" + std::to_string(round));
        std::latch start(kWriters);
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                VerdictJournal journal({share.string(), (folder / ("pending-" + std::to_string(w))).string(), "PN"},
                                       [this](const std::string& line) { ADD_FAILURE() << line; });
                start.arrive_and_wait();
                for (int i = 0; i < 2; ++i)
                    journal.Record(Record(12, i, "станция " + std::to_string(w) + ", запись " + std::to_string(i)));
            });
        }
        for (std::thread& t : writers)
            t.join();

        ASSERT_EQ(FileNames(share), Lines{"2026-12-PN.csv"}) << "round " << round;
        const std::string text = Contents(share / "2026-12-PN.csv");
        ASSERT_TRUE(text.starts_with(VerdictJournal::kHeader)) << "round " << round;
        const auto records = ParseJournal(text);
        ASSERT_TRUE(records.has_value()) << "round " << round;
        std::multiset<std::string> captions;
        for (std::size_t i = 1; i < records->size(); ++i) {
            ASSERT_EQ((*records)[i].size(), kJournalColumns.size()) << "round " << round;
            captions.insert((*records)[i][3]);
        }
        std::multiset<std::string> expected;
        for (int w = 0; w < kWriters; ++w)
            for (int i = 0; i < 2; ++i)
                expected.insert("станция " + std::to_string(w) + ", запись " + std::to_string(i));
        ASSERT_EQ(captions, expected) << "round " << round << ": one header, every record once";
    }
}

#ifndef _WIN32
// A writer waits while another holds the writers' lock (a station on the share writing its
// record, and perhaps cutting it back), and writes once the lock is let go: a record cut
// back so never takes another's with it.
TEST(AppendWriters, ARecordWaitsWhileAnotherWriterHoldsTheLock)
{
    const fs::path file = fs::path(::testing::TempDir()) / "writers-lock" / "2026-12-PN.csv";
    fs::remove_all(file.parent_path());
    AppendToFile(file.string(), "первая\r\n", "заголовок\r\n");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    struct flock at{};
    at.l_type = F_WRLCK;
    at.l_whence = SEEK_SET;
    at.l_start = kAppendWritersLockOffset;
    at.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &at), 0) << std::strerror(errno);
    std::string failure;
    std::thread writer([&] {
        try {
            AppendToFile(file.string(), "вторая\r\n", "заголовок\r\n");
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Contents(file), "заголовок\r\nпервая\r\n") << "nothing is written while another writer holds the lock";
    at.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &at);
    ::close(fd);
    writer.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(Contents(file), "заголовок\r\nпервая\r\nвторая\r\n");
    fs::remove_all(file.parent_path());
}
#endif

// A record torn by a power cut or a killed program (half a line at the end of the file):
// the next writer ends the line first, so its record stays whole and the torn one is one
// bad line, not glued to it. A line torn inside quotes is ended the same way.
TEST(AppendToFile, AFileEndingInHalfALineGetsTheLineEndedBeforeTheNextRecord)
{
    const struct {
        const char* what;
        std::string before;
        std::string text;
        std::string after;
    } cases[] = {
        {"a journal cut in a field", "h\r\nA;1\r\nB;2", "C;3\r\n", "h\r\nA;1\r\nB;2\r\nC;3\r\n"},
        {"cut inside quotes", "h\r\nA;\"x", "C;3\r\n", "h\r\nA;\"x\r\nC;3\r\n"},
        {"cut between CR and LF", "h\r\nA;1\r", "C;3\r\n", "h\r\nA;1\r\r\nC;3\r\n"},
        {"whole", "h\r\nA;1\r\n", "C;3\r\n", "h\r\nA;1\r\nC;3\r\n"},
        {"one byte", "h", "C;3\r\n", "h\r\nC;3\r\n"},
        {"a day's log", "08:00:00 a\n08:01:00 b", "08:02:00 c\n", "08:00:00 a\n08:01:00 b\n08:02:00 c\n"},
    };
    const fs::path folder = fs::path(::testing::TempDir()) / "torn-lines";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path file = folder / "2026-12-PN.csv";
        std::ofstream(file, std::ios::binary) << c.before;
        AppendToFile(file.string(), c.text, "h\r\n");
        EXPECT_EQ(Contents(file), c.after);
    }
    fs::remove_all(folder);
}

}  // namespace
