// The copies of the units' settings the operator chooses from for "Загрузка PN420 из
// копии…": newest first by the time in their names, each with the unit its test-firmware
// load's record names and whether its block would be taken; the journal read back from
// what the station writes, whatever form of the path it holds; a FIFO, a missing folder
// and a folder too large to read whole each said as such.
#include "firmware/SettingsBlock.h"
#include "firmware/WaitingUnit.h"
#include "platform/Utf8Path.h"
#include "programmer/IntelHex.h"
#include "station/SettingsCopies.h"
#include "station/StationRecords.h"
#include "tests/station/RecordFiles.h"
#include "tests/support/EepromCopies.h"
#ifndef _WIN32
#include "tests/support/FifoGuard.h"

#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using records_test::Local;

struct SettingsCopies : ::testing::Test {
    fs::path root;
    fs::path copies;
    fs::path journal;
    fs::path pending;

    SettingsCopies()
    {
        root = fs::path(::testing::TempDir()) /
               ("settings-copies-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        copies = root / "eeprom";
        journal = root / "journal";
        pending = root / "journal-pending";
        fs::create_directories(copies);
        fs::create_directories(journal);
    }
    ~SettingsCopies() override { fs::remove_all(root); }

    std::string Copy(const std::string& name, const std::string& text) const
    {
        std::ofstream(copies / name, std::ios::binary) << text;
        return JoinPath(Utf8FromPath(copies), name);
    }

    std::string ValidCopy(const std::string& name) const { return Copy(name, HexOf(CustomerImage(1))); }

    // A test-firmware load's record, as the station appends it to its month file.
    void Record(const std::string& action, const std::string& copy, const std::string& run,
                const std::string& number, std::int64_t started = Local(2026, 12, 15, 14, 23, 0),
                const std::string& error = {}) const
    {
        VerdictRecord r;
        r.startedSeconds = started;
        r.action = action;
        r.caption = action == "ActProbe20" ? "Загрузка Probe20" : "Общий тест";
        r.verdict = "выполнено";
        r.error = error;
        r.eepromBackup = copy;
        r.unitRun = run;
        r.unitNumber = number;
        r.station = "ST-1";
        JournalPlace place;
        place.folder = Utf8FromPath(journal);
        place.pendingFolder = Utf8FromPath(root / "unused-pending");
        place.station = "ST-1";
        VerdictJournal writer(place, [](const std::string&) {});
        writer.Record(r);
    }

    SettingsCopyListing List(const SettingsCopyLimits& limits = {}) const
    {
        return ListSettingsCopies(Utf8FromPath(copies), {Utf8FromPath(journal), Utf8FromPath(pending)}, limits);
    }
};

TEST_F(SettingsCopies, ListNewestFirstWithTheUnitTheJournalNamesAndWhetherTheBlockWillDo)
{
    const std::string valid = ValidCopy("eeprom-20261215-142307.hex");
    EepromImage badSum = CustomerImage(1);
    badSum[kSettingsChecksum] ^= 0x01;
    const std::string bad = Copy("eeprom-20261215-142307-2.hex", HexOf(badSum));
    const std::string text = Copy("eeprom-20261216-090000.hex", "hello\r\n");
    Copy("notes.txt", "");
    Copy("eeprom-20261216-090000.hex.bak", "");

    // Its error holds the separator, a quote and a line break: the record is still one row.
    Record("ActProbe20", valid, "ST-1-20261215-142300-2", "ПН-77", Local(2026, 12, 15, 14, 23, 0),
           "строка 1;\r\nстрока 2 \"x\"");
    // The working-firmware load names the copy it wrote back: not the unit it was read from.
    Record("ActPN420", bad, "ST-1-20261215-142300-2", "чужой", Local(2026, 12, 15, 14, 30, 0));
    // A record that waits for the journal's folder counts as well.
    fs::create_directories(pending);
    VerdictRecord waiting;
    waiting.startedSeconds = Local(2026, 12, 16, 8, 59, 50);
    waiting.action = "ActProbe20";
    waiting.verdict = "выполнено";
    waiting.eepromBackup = text;
    waiting.unitRun = "ST-1-20261216-085950-3";
    waiting.unitNumber = "0078";  // kept as text in a spreadsheet: the station marks it
    std::ofstream(pending / "2026-12-ST-1.csv", std::ios::binary) << VerdictJournal::CsvLine(waiting);

    const SettingsCopyListing listing = List();
    EXPECT_FALSE(listing.folderMissing);
    EXPECT_TRUE(listing.folderProblem.empty()) << listing.folderProblem;
    EXPECT_FALSE(listing.listCut || listing.scanCut || listing.journalCut) << listing.journalProblem;
    EXPECT_EQ(listing.found, 3u);
    const struct {
        std::string path;
        const char* when;
        bool usable;
        const char* shortProblem;
        const char* number;
        const char* run;
    } expected[] = {
        {text, "16.12.2026 09:00:00", false, "это не файл Intel HEX", "0078", "ST-1-20261216-085950-3"},
        {bad, "15.12.2026 14:23:07", false, "неверная контрольная сумма параметров", "", ""},
        {valid, "15.12.2026 14:23:07", true, "", "ПН-77", "ST-1-20261215-142300-2"},
    };
    ASSERT_EQ(listing.copies.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const SettingsCopyEntry& got = listing.copies[i];
        const auto& e = expected[i];
        SCOPED_TRACE(e.path);
        EXPECT_EQ(got.path, e.path);
        EXPECT_EQ(got.name, Utf8FromPath(PathFromUtf8(e.path).filename()));
        EXPECT_EQ(got.when, e.when);
        EXPECT_EQ(got.usable, e.usable);
        EXPECT_EQ(got.shortProblem, e.shortProblem);
        EXPECT_EQ(got.unitNumber, e.number);
        EXPECT_EQ(got.unitRun, e.run);
        EXPECT_EQ(got.named, *e.run != '\0');
        // The reason without the file's name, which the list shows beside it.
        EXPECT_EQ(got.problem.find(e.path), std::string::npos) << got.problem;
        EXPECT_TRUE(got.problem.starts_with(got.shortProblem));
    }
    EXPECT_NE(listing.copies[1].problem.find("(в файле 0x"), std::string::npos) << listing.copies[1].problem;
}

TEST_F(SettingsCopies, OrderIsByTheTimeInTheNameThenItsSuffixThenTheName)
{
    for (const char* name : {"eeprom-20261215-142307-2.hex", "eeprom-handmade.hex", "eeprom-20270101-000000.hex",
                             "eeprom-20261215-142307-10.hex", "eeprom-20261215-142307.hex", "eeprom-20261215-142306.HEX",
                             "EEPROM-20280101-000000.hex", "eeprom-.hex"})
        Copy(name, "");
    std::vector<std::string> names;
    for (const SettingsCopyEntry& copy : List().copies)
        names.push_back(copy.name);
    EXPECT_EQ(names, (std::vector<std::string>{"eeprom-20270101-000000.hex", "eeprom-20261215-142307-10.hex",
                                               "eeprom-20261215-142307-2.hex", "eeprom-20261215-142307.hex",
                                               "eeprom-20261215-142306.HEX", "eeprom-handmade.hex"}));
}

// A clock set back between two reads: the journal, in the order the loads ended, names a
// copy of an earlier time after a later one, and the listing says so; in order, it does not.
TEST_F(SettingsCopies, AClockSetBackBetweenTwoReadsIsSaid)
{
    const struct {
        const char* what;
        const char* first;   // the copy the earlier load made
        const char* second;  // the copy the later load made
        bool setBack;
    } cases[] = {
        {"in order", "eeprom-20261215-100000.hex", "eeprom-20261215-110000.hex", false},
        {"set back an hour", "eeprom-20261215-110000.hex", "eeprom-20261215-100000.hex", true},
        {"two reads in one second", "eeprom-20261215-100000.hex", "eeprom-20261215-100000-2.hex", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(journal);
        fs::remove_all(copies);
        fs::create_directories(copies);
        Record("ActProbe20", ValidCopy(c.first), "R-1", "1", Local(2026, 12, 15, 10, 0, 0));
        Record("ActProbe20", ValidCopy(c.second), "R-2", "2", Local(2026, 12, 15, 10, 5, 0));
        EXPECT_EQ(List().clockSetBack, c.setBack);
    }
}

// A unit that waits for its working firmware: its copy is marked, and named by the unit's
// own record where the journal does not name it; a cut-off read has no copy to mark.
TEST_F(SettingsCopies, TheCopiesOfWaitingUnitsAreMarkedAndNamed)
{
    const std::string waiting = ValidCopy("eeprom-20261215-100000.hex");
    const std::string named = ValidCopy("eeprom-20261215-110000.hex");
    ValidCopy("eeprom-20261215-120000.hex");
    Record("ActProbe20", named, "R-2", "N-2");
    const std::string anchor = Utf8FromPath(root / "unit-waiting.txt");
    const WaitingUnits units(anchor);
    units.Keep({"R-1", "W-1", waiting, 1});
    units.Keep({"R-2", "N-2", named, 2});
    units.BeginRead({"R-3", "C-3", {}, 3});
    SettingsCopyListing listing = List();
    MarkWaitingUnits(listing, anchor);
    ASSERT_EQ(listing.copies.size(), 3u);
    EXPECT_FALSE(listing.copies[0].waiting);
    EXPECT_TRUE(listing.copies[1].waiting);
    EXPECT_EQ(listing.copies[1].unitNumber, "N-2");
    EXPECT_TRUE(listing.copies[2].waiting);
    EXPECT_EQ(listing.copies[2].unitRun, "R-1") << "named by the unit's own record";
    EXPECT_EQ(listing.copies[2].unitNumber, "W-1");
}

// The journal on a share may hold the path as another system or another setting wrote
// it; the copy's name still finds its record, and a record of its very path comes first.
TEST_F(SettingsCopies, TheJournalNamesACopyByItsPathInAnyFormOrByItsName)
{
    const std::string name = "eeprom-20270101-000005.hex";
    const std::string path = ValidCopy(name);
    const std::string folder = Utf8FromPath(copies);
    const struct {
        const char* what;
        std::string inJournal;
        bool named;
    } cases[] = {
        {"its very path", path, true},
        {"a doubled separator", folder + "//" + name, true},
        {"a dot part", folder + "/./" + name, true},
        {"a Windows path", "D:\\Станция\\eeprom\\" + name, true},
        {"another folder", "/elsewhere/" + name, true},
        {"another name", path + ".bak", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(journal);
        // Started before the new year: the record is in December's file.
        Record("ActProbe20", c.inJournal, "ST-1-20261231-235950-1", "ПН-1", Local(2026, 12, 31, 23, 59, 50));
        const SettingsCopyListing listing = List();
        ASSERT_EQ(listing.copies.size(), 1u);
        EXPECT_EQ(listing.copies[0].named, c.named);
        EXPECT_EQ(listing.copies[0].unitNumber, c.named ? "ПН-1" : "");
        const SettingsCopyEntry described = DescribeSettingsCopy(path, {Utf8FromPath(journal)});
        EXPECT_EQ(described.unitNumber, listing.copies[0].unitNumber) << "the file picked elsewhere, the same";
        EXPECT_TRUE(described.usable);
    }

    // A record of its very path wins over one of its name alone, whichever comes first.
    for (const bool pathFirst : {true, false}) {
        SCOPED_TRACE(pathFirst ? "the very path first" : "the name alone first");
        fs::remove_all(journal);
        const auto byPath = [&](int second) {
            Record("ActProbe20", path, "ST-1-20270101-000000-1", "ПН-2", Local(2027, 1, 1, 0, 0, second));
        };
        const auto byName = [&](int second) {
            Record("ActProbe20", "/elsewhere/" + name, "ST-2-20270101-000000-1", "ПН-3", Local(2027, 1, 1, 0, 0, second));
        };
        pathFirst ? byPath(1) : byName(1);
        pathFirst ? byName(2) : byPath(2);
        EXPECT_EQ(List().copies.at(0).unitNumber, "ПН-2");
    }
}

TEST_F(SettingsCopies, LimitsCutTheListAndTheJournalAndSaySo)
{
    const std::string newest = ValidCopy("eeprom-20261215-142309.hex");
    ValidCopy("eeprom-20261215-142308.hex");
    ValidCopy("eeprom-20261215-142307.hex");
    Record("ActProbe20", newest, "ST-1-20261215-142300-1", "ПН-1");

    SettingsCopyLimits two;
    two.mostListed = 2;
    SettingsCopyListing listing = List(two);
    EXPECT_TRUE(listing.listCut);
    EXPECT_EQ(listing.found, 3u);
    ASSERT_EQ(listing.copies.size(), 2u);
    EXPECT_EQ(listing.copies[0].path, newest);
    EXPECT_EQ(listing.copies[1].name, "eeprom-20261215-142308.hex");

    SettingsCopyLimits fewEntries;
    fewEntries.mostEntries = 2;
    listing = List(fewEntries);
    EXPECT_TRUE(listing.scanCut);
    EXPECT_EQ(listing.copies.size(), 2u);

    SettingsCopyLimits littleJournal;
    littleJournal.mostJournalBytes = 100;
    listing = List(littleJournal);
    EXPECT_TRUE(listing.journalCut);
    EXPECT_FALSE(listing.copies.at(0).named);
    EXPECT_FALSE(List().journalCut);
}

TEST_F(SettingsCopies, AFolderThatIsNotThereOrNotAFolderListsNothingAndSaysWhy)
{
    SettingsCopyListing missing = ListSettingsCopies(Utf8FromPath(root / "nowhere"), {});
    EXPECT_TRUE(missing.folderMissing);
    EXPECT_TRUE(missing.copies.empty());
    EXPECT_TRUE(ListSettingsCopies("", {}).folderMissing) << "a station that keeps no copies";

    std::ofstream(root / "file", std::ios::binary) << "x";
    const SettingsCopyListing notAFolder = ListSettingsCopies(Utf8FromPath(root / "file"), {});
    EXPECT_FALSE(notAFolder.folderMissing);
    EXPECT_FALSE(notAFolder.folderProblem.empty());
    EXPECT_TRUE(notAFolder.copies.empty());

    // A journal folder that is a file is said, and the copies are still listed.
    ValidCopy("eeprom-20261215-142307.hex");
    const SettingsCopyListing listing = ListSettingsCopies(Utf8FromPath(copies), {Utf8FromPath(root / "file")});
    EXPECT_EQ(listing.copies.size(), 1u);
    EXPECT_TRUE(listing.journalCut);
    EXPECT_NE(listing.journalProblem.find(Utf8FromPath(root / "file")), std::string::npos) << listing.journalProblem;
}

#ifndef _WIN32
TEST_F(SettingsCopies, AFifoOfACopysNameIsListedAsUnusableWithoutBlocking)
{
    ValidCopy("eeprom-20261215-142307.hex");
    const std::string fifo = JoinPath(Utf8FromPath(copies), "eeprom-20261216-000000.hex");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // And a FIFO in the journal's folder of a month file's name.
    const std::string journalFifo = JoinPath(Utf8FromPath(journal), "2026-12-ST-9.csv");
    ASSERT_EQ(::mkfifo(journalFifo.c_str(), 0600), 0);
    SettingsCopyListing listing;
    ASSERT_TRUE(ReturnsAtOnce(fifo, [&] { listing = ListSettingsCopies(Utf8FromPath(copies), {}); }));
    ASSERT_EQ(listing.copies.size(), 2u);
    EXPECT_EQ(listing.copies[0].path, fifo);
    EXPECT_FALSE(listing.copies[0].usable);
    EXPECT_FALSE(listing.copies[0].shortProblem.empty());
    EXPECT_TRUE(listing.copies[1].usable);

    bool cut = false;
    std::string problem;
    ASSERT_TRUE(ReturnsAtOnce(journalFifo, [&] {
        DescribeSettingsCopy(listing.copies[1].path, {Utf8FromPath(journal)}, &cut, &problem);
    }));
    EXPECT_TRUE(cut);
    EXPECT_NE(problem.find("2026-12-ST-9.csv"), std::string::npos) << problem;
}
#endif

}  // namespace
