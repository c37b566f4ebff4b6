// What the station keeps of every unit on disk: the day's log and the verdict journal.
#include "core/Sha256.h"
#include "station/ActionTable.h"
#include "station/Station.h"
#include "station/StationRecords.h"
#include "sim/clock/VirtualClock.h"
#include "sim/station/VirtualStation.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/SystemText.h"
#include "tests/station/RecordFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using namespace records_test;

struct RecordsFixture : ::testing::Test {
    // The test's name is part of the path, so tests of this fixture that run at the same time in
    // separate processes do not delete each other's records.
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("records-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<VirtualStation> sim;
    ScriptedShell shell;
    std::unique_ptr<Station> station;

    // Emptied before the test as well as after it, because a run that was killed never reached its
    // destructor and its files would be counted here.
    RecordsFixture() { fs::remove_all(folder); }
    ~RecordsFixture() override { fs::remove_all(folder); }

    // One run of the program: a station on the records folder, its calendar at `now`.
    void Start(std::int64_t now)
    {
        // The old station goes first: it was built on the devices of the old simulation, which the
        // next line destroys.
        station.reset();
        sim = std::make_unique<VirtualStation>();
        sim->files.recordsFolder = folder.string();
        sim->files.eepromBackupFolder = (folder / "eeprom").string();
        // Set before the station is built, so that the lines logged during startup already carry
        // this calendar time.
        sim->wallClock.Set(now);
        // A fresh shell drops the earlier run's log, messages and settings, while the folder on
        // disk stays. That is what makes a second call a restart of the program and not a new
        // installation.
        shell = ScriptedShell{};
        station = std::make_unique<Station>(shell, sim->Devices());
        shell.Attach(*station);
        station->FormCreate();
    }
};

TEST_F(RecordsFixture, DayLogHoldsEveryLineWithItsTimeAcrossRunsAndDays)
{
    Start(Local(2026, 12, 15, 23, 58, 0));
    // Copied now, because the next Start replaces the shell and its log with it.
    const Lines startup = shell.log;
    station->Execute(TActionId::ActTGeneric);  // the unit's self-test: a few seconds
    const Lines firstRun = shell.log;

    Start(Local(2026, 12, 15, 23, 59, 58));  // the next run, two seconds before midnight
    // The clock moves from 23:59:58 to 23:59:59 for the first line, and the two seconds after it
    // lead to 00:00:01 of the next day, so the second line belongs in another file.
    sim->clock.Sleep(1000);
    station->LogLine("до полуночи");
    sim->clock.Sleep(2000);
    station->LogLine("после полуночи");

    const Lines day1 = ReadLines(folder / "log" / "2026-12-15.log");
    const Lines day2 = ReadLines(folder / "log" / "2026-12-16.log");
    // firstRun already includes the first startup. The second run adds its own startup lines, the
    // same in number, and the one line written before midnight.
    ASSERT_EQ(day1.size(), firstRun.size() + startup.size() + 1);
    EXPECT_EQ(day1.front(), "23:58:00 " + startup.front());
    // The time and its space, as in "23:58:00 ", take nine characters, and what follows must be
    // the window's line unchanged.
    for (std::size_t i = 0; i < firstRun.size(); ++i)
        EXPECT_EQ(day1[i].substr(9), firstRun[i]) << i;
    EXPECT_EQ(day1[firstRun.size()], "23:59:58 " + startup.front()) << "the second run appends";
    EXPECT_EQ(day1.back(), "23:59:59 до полуночи");
    EXPECT_EQ(day2, Lines{"00:00:01 после полуночи"});
    // The window's log stays as it is, without times.
    EXPECT_EQ(shell.log.back(), "после полуночи");
}

TEST_F(RecordsFixture, UnwritableRecordsAreReportedOnceAndTheStationGoesOn)
{
    fs::create_directories(folder);
    // A regular file under the folder's name stops the folder from being created. Unlike withdrawn
    // permissions, this also works when the tests run as root.
    std::ofstream(folder / "log") << "a file where the folder should be";
    std::ofstream(folder / "journal") << "the same";
    Start(Local(2026, 12, 15, 10, 0, 0));
    // Two tests give two journal records that cannot be written, so a report repeated for each
    // failure would show in the counts below.
    station->Execute(TActionId::ActTGeneric);
    station->Execute(TActionId::ActTGeneric);

    int dayLogReports = 0;
    int journalReports = 0;
    for (const std::string& line : shell.log) {
        dayLogReports += line.starts_with("Дневной журнал не записан: ");
        if (line.starts_with("Журнал проверок не записан: ")) {
            ++journalReports;
            // Joining an empty last part leaves a separator at the end of the path, which is how
            // the report is expected to name the pending folder.
            EXPECT_NE(line.find("; записи ждут в " + (folder / "journal-pending" / "").string()), std::string::npos)
                << line;
        }
    }
    EXPECT_EQ(dayLogReports, 1);
    EXPECT_EQ(journalReports, 1);
    EXPECT_EQ(shell.ResultText(TResultLabel::STGeneric), "Верно");
    EXPECT_TRUE(shell.messages.empty()) << "nothing in the operator's way";

    // The next run finds the journal's folder again: the waiting records come first.
    fs::remove(folder / "journal");
    // Only the journal's obstacle has been removed; the file named "log" is still there, so the
    // day's log stays unwritable in this run too.
    Start(Local(2026, 12, 15, 10, 30, 0));
    station->Execute(TActionId::ActTGeneric);
    const Lines journal = ReadLines(folder / "journal" / FileNames(folder / "journal").at(0));
    // The header, the two records that waited since 10:00 and the new one of 10:30. The waiting
    // ones stand before the new one, so the file keeps the order of the tests.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_TRUE(journal[1].starts_with("2026-12-15;10:00:")) << journal[1];
    EXPECT_TRUE(journal[3].starts_with("2026-12-15;10:30:")) << journal[3];
    // Once appended, the pending file must be gone, or the next run would write the same records
    // again.
    EXPECT_EQ(FileNames(folder / "journal-pending"), Lines{});
    EXPECT_EQ(std::count_if(shell.log.begin(), shell.log.end(),
                            [](const std::string& line) {
                                return line.starts_with("Отложенные записи журнала проверок дописаны в ");
                            }),
              1);
}

// The one month file of the station's journal folder, split into its records.
std::vector<Lines> JournalRecords(const fs::path& journalFolder)
{
    const Lines names = FileNames(journalFolder);
    EXPECT_EQ(names.size(), 1u) << "one month, one station";
    // EXPECT_EQ does not leave the function, and ASSERT_EQ cannot be used in one that returns a
    // value. Without this return, front() would be called on an empty list.
    if (names.size() != 1)
        return {};
    const std::string text = Contents(journalFolder / names.front());
    EXPECT_TRUE(text.starts_with(VerdictJournal::kHeader));
    const auto records = ParseJournal(text);
    EXPECT_TRUE(records.has_value()) << text;
    // A text that does not parse has already failed the test above. The empty list then stops the
    // caller at its own check of the size, before it indexes into the records.
    return records.value_or(std::vector<Lines>{});
}

TEST_F(RecordsFixture, JournalKeepsOneRecordPerEndWithItsFields)
{
    const std::int64_t start = Local(2026, 12, 15, 9, 30, 0);
    Start(start);
    station->Execute(TActionId::ActProbe20);
    station->Execute(TActionId::ActTGeneric);
    station->Execute(TActionId::ActSetup);  // a command: no record
    // Read before the second Start, which replaces the simulation, so that the digest and the path
    // compared below are those of the first run's firmware.
    std::ifstream hex(sim->files.fallbackProbe20, std::ios::binary);
    std::stringstream contents;
    contents << hex.rdbuf();
    const std::string firmware = sim->files.fallbackProbe20;

    Start(Local(2026, 12, 15, 9, 45, 0));  // a second run appends to the month's file
    // Set after Start, which resets the shell's settings. The file does not exist, so this load
    // has to fail.
    shell.settings.FESetupPN420 = (folder / "missing.hex").string();
    station->Execute(TActionId::ActPN420);

    const std::vector<Lines> journal = JournalRecords(folder / "journal");
    // The header, the Probe20 load, the self-test and the failed PN420 load; the setup command in
    // between adds nothing.
    ASSERT_EQ(journal.size(), 4u);
    for (const Lines& record : journal)
        EXPECT_EQ(record.size(), kJournalColumns.size());
    EXPECT_EQ(journal[0][1], "Время");

    const Lines& load = journal[1];
    // The first six columns are the date, the time, the action, its caption, the verdict and the
    // error, which is empty for a load that went through.
    EXPECT_EQ(Lines(load.begin(), load.begin() + 6),
              (Lines{"2026-12-15", "09:30:00", "ActProbe20", "Загрузка Probe20", "выполнено", ""}));
    EXPECT_EQ(load[7], firmware);
    EXPECT_EQ(load[8], Sha256Hex(contents.str()));
    EXPECT_TRUE(load[9].starts_with((folder / "eeprom" / "eeprom-").string())) << load[9];

    const Lines& test = journal[2];
    EXPECT_EQ(Lines(test.begin() + 2, test.begin() + 6), (Lines{"ActTGeneric", "Общий тест", "Верно", ""}));
    // The test begins when the load before it has ended, and that moment is not fixed here, so
    // just the hour is compared.
    EXPECT_TRUE(test[1].starts_with("09:")) << test[1];
    // The duration twice: seconds with a point, and whole milliseconds.
    EXPECT_EQ(std::to_string(std::stoll(test[24])), test[24]);
    // The seconds are rounded to tenths, which moves them by at most 0.05 s: 12.34 s is written as
    // 12.3 and 12340, 40 ms apart.
    EXPECT_NEAR(std::stod(test[6]) * 1000, std::stod(test[24]), 50.0);

    // A load that failed: the error the operator was shown, no fingerprint.
    EXPECT_EQ(Lines(journal[3].begin() + 1, journal[3].begin() + 5),
              (Lines{"09:45:00", "ActPN420", "Загрузка PN420", "не выполнено"}));
    EXPECT_TRUE(journal[3][5].starts_with("Не удается ")) << journal[3][5];
    // The digest is taken from the firmware's contents, and a file that could not be opened has
    // none.
    EXPECT_EQ(journal[3][8], "");
}

// The process's locale set for one test and put back after it.
class ProcessLocale {
public:
    // A null name asks for the current locale without changing it. The answer is copied into a
    // string because a later setlocale may overwrite the buffer it points to.
    ProcessLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    // An unknown name returns false and leaves the locale as it was, so the caller may go on to
    // the next name.
    bool Set(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }
    static bool HasDecimalComma() { return std::string(std::localeconv()->decimal_point) == ","; }

private:
    std::string saved_;
};

TEST(VerdictJournal, RecordsAreTheSameBytesUnderEveryLocale)
{
    // The tenths and the milliseconds are rounded separately from the same value: 0.04 s is 0.0
    // but still 40 ms, and 1.9996 s is 2000 ms where cutting off would give 1999. 59.96 becomes
    // 60.0 with no carry into minutes, and the seven-digit value would show a locale's grouping of
    // thousands.
    const struct {
        double seconds;
        const char* field;
        const char* milliseconds;
    } durations[] = {
        {0, "0.0", "0"},
        {0.04, "0.0", "40"},
        {12.34, "12.3", "12340"},
        {59.96, "60.0", "59960"},
        {1.9996, "2.0", "2000"},
        {86399.94, "86399.9", "86399940"},
        {1234567.891, "1234567.9", "1234567891"},
    };
    ProcessLocale locale;
    bool decimalCommaSeen = false;
    // POSIX names and the Windows C runtime's own (a Russian system's decimal comma).
    for (const char* name : {"C", "ru_RU.UTF-8", "en_US.UTF-8", "Russian_Russia.1251", "ru-RU", "English_United States.1252"}) {
        if (!locale.Set(name))
            continue;  // not on this machine; the check after the loop wants at least one with a comma
        decimalCommaSeen = decimalCommaSeen || ProcessLocale::HasDecimalComma();
        for (const auto& d : durations) {
            VerdictRecord r;
            r.action = "ActTGeneric";
            r.caption = "Общий тест";
            r.verdict = "Верно";
            r.durationSeconds = d.seconds;
            // A negative code, counts of seven digits and a zero: the sign must stay, no thousands
            // separator may appear, and a zero that was counted is written as 0, not left empty
            // like a value that was not set.
            r.unitResultCode = -3;
            r.packetsSent = 1234567;
            r.packetsLost = 0;
            r.faultyMessages = 2345678;
            // The first 19 characters are the date, a semicolon and the time (10 + 1 + 8), which
            // this test does not set. The comparison runs from there to the closing CR LF, so the
            // number and order of the empty fields are checked too.
            EXPECT_EQ(VerdictJournal::CsvLine(r).substr(19), ";ActTGeneric;Общий тест;Верно;;" + std::string(d.field) +
                                                                 ";;;" + ";;;;;;;;;" + ";-3;1234567;0;" + ";;" +
                                                                 d.milliseconds + ";2345678;\r\n")
                << name << ", " << d.seconds << " s";
        }
    }
    // If no such locale is installed, the loop proves nothing about the decimal comma, so the test
    // fails instead of passing unnoticed.
    EXPECT_TRUE(decimalCommaSeen) << "no locale with a decimal comma here to check against "
                                     "(scripts/deps generates ru_RU.UTF-8)";
}

// The day's log and the journal of one records folder, on a virtual calendar, and what
// they reported to the window.
struct RecordFilesFixture : ::testing::Test {
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("record-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Declared before the calendar, which is built on it: members are created in this order and
    // destroyed in the reverse one.
    VirtualClock clock;
    VirtualWallClock wall{clock};
    Lines reports;

    // The records of one run of the program: each reports its first failure once.
    DayLog NewDayLog()
    {
        // The log and the journal report into the same list, so a test can also check the order in
        // which their failures were told.
        return DayLog(folder.string(), wall, [this](const std::string& line) { reports.push_back(line); });
    }
    // A journal that keeps no pending records: what cannot be written is told and lost.
    VerdictJournal NewJournalWithoutPending()
    {
        return VerdictJournal({(folder / "journal").string(), "", "PN-1"},
                              [this](const std::string& line) { reports.push_back(line); });
    }

    RecordFilesFixture()
    {
        fs::remove_all(folder);
        // The clock moves only when a test lets it sleep, and the tests of this fixture do not, so
        // their log lines all begin with 10:00:00.
        wall.Set(Local(2026, 12, 15, 10, 0, 0));
    }
    ~RecordFilesFixture() override { fs::remove_all(folder); }

    fs::path DayLogFile() const { return folder / "log" / "2026-12-15.log"; }
    fs::path JournalFile() const { return folder / "journal" / "2026-12-PN-1.csv"; }

    // The start time is fixed, so two calls with the same caption give the same CSV line, and a
    // test can compute the bytes it expects in the file.
    static VerdictRecord Record(const std::string& caption)
    {
        VerdictRecord r;
        r.startedSeconds = Local(2026, 12, 15, 10, 0, 0);
        r.action = "ActTGeneric";
        r.caption = caption;
        r.verdict = "Верно";
        return r;
    }
};

#ifdef TESTPN_HAS_ROOM_LEFT
TEST_F(RecordFilesFixture, ARecordThatDoesNotFitLeavesNoHalfLine)
{
    // Far more than the 20 bytes of room allowed below: the log line alone takes 9 + 40 + 1 = 50
    // bytes.
    const std::string tooBig(40, 'x');
    for (const int recordsBefore : {0, 1}) {  // a new file of the day or month, and one holding a record
        SCOPED_TRACE(recordsBefore);
        fs::remove_all(folder);
        reports.clear();
        // Made anew in each pass, since a log that has already reported a failure would keep quiet
        // about the next one.
        DayLog dayLog = NewDayLog();
        VerdictJournal journal = NewJournalWithoutPending();
        std::string log;
        std::string csv;
        if (recordsBefore == 1) {
            dayLog.Append("раньше");
            journal.Record(Record("раньше"));
            log = "10:00:00 раньше\n";
            csv = std::string(VerdictJournal::kHeader) + VerdictJournal::CsvLine(Record("раньше"));
        }
        {
            // In a block of its own, because the limit holds for the whole process and is measured
            // from the size of one file. It has to be lifted before the journal sets its own and
            // before anything else is written.
            const RoomLeft room(DayLogFile(), 20);
            dayLog.Append(tooBig);
        }
        {
            const RoomLeft room(JournalFile(), 20);
            journal.Record(Record(tooBig));
        }
        const std::string lost = VerdictJournal::CsvLine(Record(tooBig));
        // EFBIG is the error of a write past the size limit. The journal has no pending folder
        // here, so its report carries the lost record itself, without the two characters of its CR
        // LF.
        EXPECT_EQ(reports, (Lines{"Дневной журнал не записан: " + SystemText(EFBIG),
                                  "Запись журнала проверок потеряна: " + SystemText(EFBIG) + ": " +
                                      lost.substr(0, lost.size() - 2)}));
        // With no record before, log and csv are empty, and Contents gives an empty text for a
        // missing file as well as for an empty one. Whether a file was left behind is checked by
        // name below.
        EXPECT_EQ(Contents(DayLogFile()), log);
        EXPECT_EQ(Contents(JournalFile()), csv);
        // A month file that was being created leaves no temporary file behind either.
        EXPECT_EQ(FileNames(folder / "journal"), csv.empty() ? Lines{} : Lines{JournalFile().filename().string()});

        // With room again, the next record starts a line of its own, after the header.
        dayLog.Append("потом");
        journal.Record(Record("потом"));
        EXPECT_EQ(Contents(DayLogFile()), log + "10:00:00 потом\n");
        // The header is expected just where the failed write left no month file; an existing file
        // is continued after its last whole record.
        EXPECT_EQ(Contents(JournalFile()), (csv.empty() ? std::string(VerdictJournal::kHeader) : csv) +
                                               VerdictJournal::CsvLine(Record("потом")));
    }
}
#endif

TEST_F(RecordFilesFixture, ALineBreakInsideALogTextIsShownNotWritten)
{
    // CR LF counts as one break and gives one mark, while LF CR is two breaks and gives two. A
    // lone CR at the end is marked as well, so nothing of the text is dropped without a trace.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"Сообщение УПО:\r\n0001 18\nконец\r", "Сообщение УПО:↵0001 18↵конец↵"},
        {"\n\nпосле двух", "↵↵после двух"},
        {"CR и LF\n\rпорознь", "CR и LF↵↵порознь"},
        {"без перевода", "без перевода"},
    };
    DayLog dayLog = NewDayLog();
    Lines expected;
    for (const auto& c : cases) {
        dayLog.Append(c.text);
        expected.push_back("10:00:00 " + std::string(c.written));
    }
    // One line in the file for each Append: a break written as it came would split an entry, and
    // its second half would stand without a time.
    EXPECT_EQ(ReadLines(DayLogFile()), expected);
}

TEST(Sha256, KnownDigests)
{
    // The lengths test the padding of the 64-byte blocks. The empty text is padding alone, and 56
    // bytes leave no room for the end mark and the 8-byte length, so a second block is needed. A
    // million bytes fill exactly 15625 blocks, and the padding takes one more.
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
