// The two firmware loads on the virtual station: what reaches the chip, what the log
// says, how failures leave the station, and the EEPROM backups.
#include "station/ActionTable.h"
#include "tests/support/SystemText.h"
#include "station/Station.h"
#include "firmware/EepromBackup.h"
#include "firmware/SettingsBlock.h"
#include "firmware/WaitingUnit.h"
#include "programmer/IntelHex.h"
#include "sim/station/DemoFirmware.h"
#include "sim/station/VirtualStation.h"
#ifndef _WIN32
#include "tests/support/FifoGuard.h"
#endif
#include "tests/support/ScriptedShell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <thread>
#include <sys/stat.h>

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// These headings mark the steps of the loads. Tests compare them whole, in order, to tell how far
// a load got before it stopped.
const std::string kSaving = "===Сохраняю установленные параметры======";
const std::string kLoadingTest = "===Загружаю тестовую программу===========";
const std::string kSavedParams = "===Загружаю сохранённые параметры========";
const std::string kDefaultParams = "===Загружаю параметры по умолчанию=======";
const std::string kLoadingWork = "===Загружаю рабочую программу============";

// The EEPROM the working-firmware load writes with the factory settings, 0x000..0x0AF.
const std::uint8_t kDefaultEeprom[176] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00,
    0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x02, 0x03, 0x04, 0x06, 0x00, 0x50, 0x78, 0x3C, 0x3C,
    0x1E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x05, 0x05, 0x05, 0x05, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01,
    0x03, 0x01, 0x05, 0x06, 0x08, 0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00,
    0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00,
    0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x17, 0x00,
};

// The station is built by Build and not with the fixture, because the scenario has to be known
// when the virtual station is made. The station is declared after the simulation and the shell it
// refers to, so it is destroyed before them.
struct LoadFixture : ::testing::Test {
    Scenario scenario;
    std::unique_ptr<VirtualStation> sim;
    ScriptedShell shell;
    std::unique_ptr<Station> station;
    fs::path folder;

    LoadFixture()
    {
        // The folder carries the test's name, so tests do not find each other's files; clearing it
        // first removes what an interrupted run may have left.
        folder = fs::path(::testing::TempDir()) /
                 ("firmware-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~LoadFixture() override { fs::remove_all(folder); }

    // Makes a fresh virtual station from the scenario text and starts a station on it. It may be
    // called again within a test. The shell is not replaced, so a test that needs clean settings
    // and messages resets it before calling.
    void Build(const char* scenarioText = "")
    {
        scenario = ParseScenario(scenarioText);
        sim = std::make_unique<VirtualStation>(scenario);
        // The paths are set before Devices() is called for the new station, so backups and the
        // waiting unit's record land in the test's folder.
        sim->files.eepromBackupFolder = (folder / "backups").string();
        sim->files.waitingUnitFile = (folder / "unit-waiting.txt").string();
        station = std::make_unique<Station>(shell, sim->Devices());
        shell.Attach(*station);
        station->FormCreate();
        // Start-up logs its own lines; dropping them lets the tests compare the log of a load
        // exactly.
        shell.log.clear();
    }

    // Takes a copy, so a test can compare the chip before and after a load.
    EepromImage ChipEeprom() const
    {
        EepromImage image{};
        std::copy_n(sim->mcu.Eeprom().begin(), image.size(), image.begin());
        return image;
    }

    std::string WriteFile(const std::string& name, const Lines& lines)
    {
        // Binary mode keeps the line ends as written, CR and LF, on each platform.
        const fs::path path = folder / name;
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
        return path.string();
    }

    Lines LogFrom(const std::string& first) const
    {
        const auto it = std::find(shell.log.begin(), shell.log.end(), first);
        return Lines(it, shell.log.end());
    }

    std::vector<fs::path> Backups() const
    {
        std::vector<fs::path> files;
        // The folder need not exist before the first backup, and iterating over a missing one
        // would throw. No folder counts as no backups.
        if (fs::exists(folder / "backups"))
            for (const auto& entry : fs::directory_iterator(folder / "backups"))
                files.push_back(entry.path());
        return files;
    }

    // The common end condition of good and failed loads: the progress bar is gone and each action
    // can be chosen again.
    void ExpectLeftUsable()
    {
        for (const ActionInfo& a : kActionList)
            EXPECT_TRUE(shell.ActionEnabled(a.id)) << a.name;
        EXPECT_FALSE(shell.progressVisible);
    }

    // Returns a copy for comparing. A test that wants to plant a byte in the chip has to go
    // through sim->mcu.Configuration() itself.
    std::array<std::uint8_t, 4> Configuration() { return sim->mcu.Configuration(); }
};

EepromImage CustomerImage(const VirtualStation& s)
{
    EepromImage image{};
    // The cast is there only to reach Eeprom() from a const station; the bytes are read, not
    // changed.
    std::copy_n(const_cast<VirtualStation&>(s).mcu.Eeprom().begin(), image.size(), image.begin());
    return image;
}

// The test firmware load reads the unit's settings into memory, and the working firmware load
// writes them back. The two have to run in this order on the same station, since the block is held
// by it in between.
TEST_F(LoadFixture, GoodSettingsBlockIsKeptAndRestoredByTheRoundTrip)
{
    Build();
    // Taken before the first load, because the loads erase the chip and rewrite its EEPROM.
    const EepromImage customer = CustomerImage(*sim);
    // If the simulated unit started with a bad block, the load would take the path for factory
    // settings and the rest would prove nothing.
    ASSERT_TRUE(SettingsBlockValid(customer));
    shell.settings.CBSaveEEPROM = true;

    station->Execute(TActionId::ActProbe20);
    EXPECT_EQ(shell.log, (Lines{kSaving, kLoadingTest, sim->files.fallbackProbe20}));
    EXPECT_FALSE(station->State().SavedParamsInvalid);
    EXPECT_TRUE(shell.messages.empty());
    // The test firmware is in the flash, the fuses without lock.
    const std::vector<std::uint8_t> probe = DemoFirmwareImage(DemoFirmware::Probe20);
    EXPECT_TRUE(std::equal(probe.begin(), probe.end(), sim->mcu.Flash().begin()));
    // The fourth byte is the lock byte: FF here means unlocked, FC after the working firmware load
    // below means that the two lowest bits are programmed. The other three bytes are the same for
    // both loads.
    EXPECT_EQ(Configuration(), (std::array<std::uint8_t, 4>{0x2E, 0xE7, 0xFF, 0xFF}));

    shell.log.clear();
    station->Execute(TActionId::ActPN420);
    EXPECT_EQ(shell.log, (Lines{kSavedParams, kLoadingWork, sim->files.fallbackPN420}));
    const std::vector<std::uint8_t> work = DemoFirmwareImage(DemoFirmware::PN420);
    EXPECT_TRUE(std::equal(work.begin(), work.end(), sim->mcu.Flash().begin()));
    // The first byte behind the image is still erased, so the write did not run past the end of
    // the firmware.
    EXPECT_EQ(sim->mcu.Flash()[work.size()], 0xFF);
    EXPECT_EQ(Configuration(), (std::array<std::uint8_t, 4>{0x2E, 0xE7, 0xFF, 0xFC}));
    // Zeros at 0..6, the unit's block at 7..174, zeros from 175 on.
    const std::vector<std::uint8_t>& eeprom = sim->mcu.Eeprom();
    for (std::size_t a = 0; a < eeprom.size(); ++a) {
        // Only bytes 7 to 174 come from the unit. A byte outside them that kept the customer's
        // value or the erased FF would fail, so the whole EEPROM has to be written.
        const std::uint8_t expected = a >= kSettingsFirst && a <= kSettingsChecksum ? customer[a] : 0;
        ASSERT_EQ(eeprom[a], expected) << a;
    }
    ExpectLeftUsable();
}

// An unusable block is logged but does not stop the load, as there is nothing worth protecting.
// This differs from a good block that cannot be backed up, which does stop it.
TEST_F(LoadFixture, ErasedEepromCannotBeSavedButTheTestFirmwareStillLoads)
{
    Build("eeprom erased");
    station->Execute(TActionId::ActProbe20);
    // The sum over the erased block comes to AE, while an erased checksum byte reads FF, so the
    // block does not count as good.
    EXPECT_EQ(SettingsChecksum(station->State().FEepromImage), 0xAE);
    EXPECT_EQ(shell.log, (Lines{kSaving, "Невозможно сохранить параметры", kLoadingTest, sim->files.fallbackProbe20}));
    EXPECT_TRUE(station->State().SavedParamsInvalid);
    // The letter at offset 4 serves as the mark of the test firmware; the backup test below uses
    // the same byte to show that it was not loaded.
    EXPECT_EQ(sim->mcu.Flash()[4], 'P');

    // The working firmware then gets the factory settings, even when asked to keep.
    shell.settings.CBSaveEEPROM = true;
    shell.log.clear();
    station->Execute(TActionId::ActPN420);
    EXPECT_EQ(shell.log.front(), kDefaultParams);
}

// Keeping the settings needs both a good read before and the tick. Each row lacks one of the two,
// and both must end with the same factory bytes.
TEST_F(LoadFixture, FactorySettingsMatchTheTableByteForByte)
{
    const struct {
        const char* what;
        bool probeFirst;
        bool keep;
    } cases[] = {
        {"right after start, keep ticked", false, true},
        {"after a good read, keep not ticked", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaced before Build attaches the new station to it, so settings and messages of the
        // previous row are gone.
        shell = ScriptedShell{};
        Build();
        shell.settings.CBSaveEEPROM = c.keep;
        if (c.probeFirst)
            station->Execute(TActionId::ActProbe20);
        shell.log.clear();
        station->Execute(TActionId::ActPN420);
        EXPECT_EQ(shell.log.front(), kDefaultParams);
        const std::vector<std::uint8_t>& eeprom = sim->mcu.Eeprom();
        // The table covers addresses 0 to 175. From 176 on the chip must hold 0 and not the erased
        // FF, which shows that the load writes the rest of the EEPROM too.
        for (std::size_t a = 0; a < eeprom.size(); ++a)
            ASSERT_EQ(eeprom[a], a < 176 ? kDefaultEeprom[a] : 0) << a;
    }
}

// A programmed lock bit reads as 0: with protection bits 0 and 1 are cleared and the byte is FC,
// without it the byte stays FF.
TEST_F(LoadFixture, ProtectionDecidesTheLockByte)
{
    for (bool protect : {true, false}) {
        SCOPED_TRACE(protect);
        shell = ScriptedShell{};
        Build();
        shell.settings.CBProtect = protect;
        station->Execute(TActionId::ActPN420);
        EXPECT_EQ(Configuration(), (std::array<std::uint8_t, 4>{0x2E, 0xE7, 0xFF, std::uint8_t(protect ? 0xFC : 0xFF)}));
        // The loader's own set of fuses is checked besides the chip, so the two cannot drift
        // apart.
        EXPECT_EQ(station->AVRLoader().GetFuses().Contains(fLB1), protect);
        EXPECT_EQ(station->AVRLoader().GetFuses().Contains(fLB2), protect);
    }
}

// In the second scenario the lock outlasts one erase, so a second one is needed before the chip
// can be written. The operator is not told: the load ends unlocked and without a box.
TEST_F(LoadFixture, LockedUnitIsErasedTwice)
{
    const struct {
        const char* scenario;
        std::size_t erases;
    } cases[] = {{"", 1}, {"lock survives 1", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        Build(c.scenario);
        station->Execute(TActionId::ActProbe20);
        EXPECT_EQ(sim->mcu.Erases(), c.erases);
        EXPECT_EQ(Configuration()[3], 0xFF);
        EXPECT_TRUE(shell.messages.empty());
    }
}

// Positions and maximums are recorded in pairs, and the change of maximum from 512 to 16384 marks
// where the EEPROM read ends and the flash write begins. Positions count from 0, so the two parts
// end at 511 and 16383.
TEST_F(LoadFixture, ProgressFollowsTheEepromThenTheFlash)
{
    Build();
    station->Execute(TActionId::ActProbe20);
    const std::vector<int>& positions = shell.progressPositions;
    const std::vector<int>& maxes = shell.progressMaxes;
    ASSERT_EQ(positions.size(), maxes.size());
    // The reports of the EEPROM read (maximum 512) come first, then the flash write's.
    const auto flashStart = std::find(maxes.begin(), maxes.end(), 16384);
    // These have to stop the test: with no reports before the flash part, split - 1 below would
    // wrap around, and with no flash part the split would mean nothing.
    ASSERT_NE(flashStart, maxes.begin());
    ASSERT_NE(flashStart, maxes.end());
    EXPECT_TRUE(std::all_of(maxes.begin(), flashStart, [](int m) { return m == 512; }));
    EXPECT_TRUE(std::all_of(flashStart, maxes.end(), [](int m) { return m == 16384; }));
    const std::size_t split = static_cast<std::size_t>(flashStart - maxes.begin());
    EXPECT_EQ(positions[split - 1], 511);
    EXPECT_EQ(positions.back(), 16383);
    EXPECT_FALSE(shell.progressVisible);
}

// Reading and backing up the EEPROM and erasing the chip come before the file is opened. A wrong
// path therefore costs the old firmware, but the unit's settings already lie in the backup folder.
TEST_F(LoadFixture, MissingTestFirmwareFileStopsAfterTheEepromWasRead)
{
    Build("eeprom erased");
    shell.settings.FESetupProbe20 = (folder / "nowhere.hex").string();
    station->Execute(TActionId::ActProbe20);
    EXPECT_EQ(shell.log, (Lines{kSaving, "Невозможно сохранить параметры", kLoadingTest}));
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text,
              "Не удается открыть файл \"" + shell.settings.FESetupProbe20 + "\". " + SystemText(ENOENT));
    EXPECT_EQ(shell.messages[0].caption, "Программа TestPN420");
    EXPECT_EQ(Backups().size(), 1u);  // the EEPROM was read and kept
    EXPECT_EQ(Configuration()[1], 0xE7);  // as before: no fuse write yet
    EXPECT_EQ(sim->mcu.Flash()[0], 0xFF);  // erased, not written
    ExpectLeftUsable();
}

#ifndef _WIN32  // FIFOs and /dev are POSIX things
// Opening a FIFO for reading waits until somebody writes to it, and /dev/zero has no end, so
// treating either as a plain file would hang the station. The load has to recognise them and stop
// with a box.
TEST_F(LoadFixture, FifoOrDeviceAsFirmwareFileStopsTheLoadAtOnceAtItsStep)
{
    const std::string fifo = (folder / "probe.hex").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        shell = ScriptedShell{};
        Build("eeprom erased");
        shell.settings.FESetupProbe20 = path;
        // The load runs under a guard that reports whether it came back, so a hang shows as a
        // failed check.
        EXPECT_TRUE(ReturnsAtOnce(fifo, [&] { station->Execute(TActionId::ActProbe20); }));
        EXPECT_EQ(shell.log, (Lines{kSaving, "Невозможно сохранить параметры", kLoadingTest}));
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].text, "Не удается открыть файл \"" + path +
                                              "\". Указанный путь ведет к устройству или каналу, а не к файлу.");
        // The load stops before the first flash page, at the step whose heading is the last line
        // in the log.
        EXPECT_EQ(sim->mcu.PageWrites(), 0u);
        ExpectLeftUsable();
    }
}
#endif

// The order seen here is file opened, fuses written, records decoded, flash written. A bad record
// thus leaves new fuses and an empty flash, while a missing file leaves the fuses alone.
TEST_F(LoadFixture, BadHexRecordStopsBeforeTheFlashIsTouched)
{
    Build();
    std::vector<std::string> lines;
    const std::vector<std::uint8_t> image(64, 0x11);
    BinToHex(lines, image, static_cast<int>(image.size()));
    // Swapping the last digit between 0 and 1 keeps it a valid hex digit, so the record fails on
    // its checksum and not on its form. Index 2 in the vector is the number named in the message.
    lines[2].back() = lines[2].back() == '0' ? '1' : '0';  // a wrong checksum in record 2
    shell.settings.FESetupProbe20 = WriteFile("bad.hex", lines);
    // 99 differs from the E7 that a load writes; with the usual value already in place a skipped
    // write could not be told from a done one.
    sim->mcu.Configuration()[1] = 0x99;  // so the fuse write shows
    station->Execute(TActionId::ActProbe20);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "Ошибка контрольной суммы, строка 2.");
    EXPECT_EQ(Configuration()[1], 0xE7);  // the fuses were written
    EXPECT_EQ(sim->mcu.Flash()[0], 0xFF);  // the flash was not
    EXPECT_EQ(sim->mcu.PageWrites(), 0u);
    ExpectLeftUsable();
}

// In this load the EEPROM is written before the file is opened, and the fuses come after it. A
// wrong path therefore leaves the factory settings in the chip, shown by their checksum 17 at byte
// 174, and the planted 99 untouched.
TEST_F(LoadFixture, MissingWorkingFirmwareFileLeavesTheEepromWrittenAndTheFuses)
{
    Build();
    shell.settings.FESetupPN420 = (folder / "nowhere.hex").string();
    sim->mcu.Configuration()[1] = 0x99;
    station->Execute(TActionId::ActPN420);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_NE(shell.messages[0].text.find("nowhere.hex"), std::string::npos);
    EXPECT_EQ(shell.log, (Lines{kDefaultParams, kLoadingWork}));
    EXPECT_EQ(sim->mcu.Eeprom()[kSettingsChecksum], 0x17);
    EXPECT_EQ(sim->mcu.Flash()[0], 0xFF);
    EXPECT_EQ(Configuration()[1], 0x99);  // fuses not written
    ExpectLeftUsable();
}

// The second load reads the same block again and must add a file instead of replacing the first
// one. Each file is decoded and has to give back the full 512 bytes that were in the unit before.
TEST_F(LoadFixture, EveryEepromReadIsBackedUpAsIntelHex)
{
    Build();
    const EepromImage customer = CustomerImage(*sim);
    station->Execute(TActionId::ActProbe20);
    station->Execute(TActionId::ActProbe20);
    const std::vector<fs::path> files = Backups();
    ASSERT_EQ(files.size(), 2u);  // two reads in the same second keep both
    for (const fs::path& file : files) {
        EXPECT_EQ(file.extension(), ".hex");
        std::ifstream in(file);
        Lines lines;
        // The records end in CR and LF, and getline removes only the LF where text mode does not
        // translate line ends; the CR is cut here.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        EepromImage read{};
        EXPECT_EQ(HexToBin(lines, read, static_cast<int>(read.size())), 512);
        EXPECT_EQ(read, customer);
    }
}

// A good block whose backup cannot be kept would live in memory alone: the load stops
// before the test firmware (the block stays in the unit's EEPROM), the unit stays on
// record as read but not kept, and the log, the box and the journal row say why.
TEST_F(LoadFixture, BackupThatCannotBeWrittenStopsTheLoadBeforeTheTestFirmware)
{
    // Both rows put a plain file where a folder is needed, once as the parent and once as the
    // backup folder itself. The path named in the reason can differ in general from the folder, so
    // it has its own column.
    struct Case {
        const char* what;
        fs::path backups;  // under the test's folder, where "occupied" is a file
        fs::path failing;  // the path the reason names
        int error;
    };
    const Case cases[] = {
        {"a file where a parent folder should be", "occupied/backups", "occupied/backups", ENOTDIR},
        {"a file where the folder itself should be", "occupied", "occupied", ENOTDIR},
    };
    Build();
    // The temporary stream is closed at the end of this statement, so the obstacle is on disk
    // before the first load.
    std::ofstream(folder / "occupied") << "a file where the folder should be";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's index makes a separate records folder, so the journal read below holds this
        // load alone.
        const fs::path records = folder / ("records-" + std::to_string(&c - cases));
        sim->files.eepromBackupFolder = (folder / c.backups).string();
        sim->files.recordsFolder = records.string();
        shell.log.clear();
        shell.messages.clear();
        // The old station is destroyed before the new one is made on the same devices. The new one
        // gets them from a fresh Devices() call, made after the folders were changed.
        station.reset();
        station = std::make_unique<Station>(shell, sim->Devices());
        shell.Attach(*station);
        const EepromImage unitsBlock = ChipEeprom();
        station->Execute(TActionId::ActProbe20);

        // One reason is expected in three places: as the end of the log line, in the middle of the
        // box and inside the journal row.
        const std::string reason =
            "Не удалось записать файл \"" + (folder / c.failing).string() + "\". " + SystemText(c.error);
        ASSERT_EQ(shell.log.size(), 2u);
        EXPECT_EQ(shell.log[0], kSaving);
        EXPECT_EQ(shell.log[1], "Копия параметров УОО не сохранена: " + reason);
        EXPECT_TRUE(station->State().SavedParamsInvalid) << "nothing held that is not on disk";
        EXPECT_NE(sim->mcu.Flash()[4], 'P') << "no test firmware";
        // Together with the flag and the flash check above, this shows why stopping is right: the
        // unit still holds its settings, and the station does not claim to hold them.
        EXPECT_EQ(ChipEeprom(), unitsBlock) << "the block is still in the unit";
        const WaitingUnits::Listing units = WaitingUnits(sim->files.waitingUnitFile).List();
        ASSERT_EQ(units.units.size(), 1u);
        EXPECT_EQ(units.units[0].state, UnitState::Reading) << "read, not kept: the working load will ask";

        const std::string box = "Копия EEPROM не сохранена: " + reason +
                                "\nТестовая программа не загружена: параметры УОО остались только в его EEPROM. "
                                "Устраните причину и повторите загрузку Probe20.";
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].text, box);
        EXPECT_EQ(shell.messages[0].icon, TMsgIcon::Error);
        ExpectLeftUsable();
        // The record of the waiting unit would otherwise survive into the next row and break the
        // check for exactly one unit.
        fs::remove_all(WaitingUnits(sim->files.waitingUnitFile).Folder());

        Lines rows;
        for (const auto& entry : fs::directory_iterator(records / "journal")) {
            if (entry.path().extension() != ".csv")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            for (std::string line; std::getline(in, line);)
                rows.push_back(line.substr(0, line.find('\r')));
        }
        ASSERT_EQ(rows.size(), 2u);  // the header and the load's row
        std::string quotedBox;
        // In a quoted field a quote is doubled, and the line feed of the box becomes an arrow so
        // that the row stays on one line for getline. Going byte by byte is fine for Cyrillic in
        // UTF-8, as neither character occurs inside a longer sequence.
        for (const char ch : box)
            quotedBox += ch == '"' ? std::string("\"\"") : ch == '\n' ? std::string("↵") : std::string(1, ch);
        // The journal's ";" format: the verdict needs no quotes, the box's text does.
        EXPECT_NE(rows[1].find(";ActProbe20;"), std::string::npos) << rows[1];
        EXPECT_NE(rows[1].find(";не выполнено, копия EEPROM не сохранена;\"" + quotedBox + "\";"), std::string::npos)
            << rows[1];
    }
}

// On the virtual station the backup's name tells the virtual calendar's time, as the
// day's log and the journal do, never the wall clock of the machine it runs on.
TEST_F(LoadFixture, BackupIsNamedByTheStationsCalendar)
{
    Build();
    // This many seconds fall in June 2031, so a name made from the computer's own clock would not
    // have the expected prefix.
    constexpr std::int64_t kMidsummer2031 = 1'940'000'000;
    sim->wallClock.Set(kMidsummer2031);
    station->Execute(TActionId::ActProbe20);
    const std::vector<fs::path> files = Backups();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(name.starts_with("eeprom-203106")) << name;
    // Read after the erase: a few virtual seconds into the load, never before its start.
    bool withinTheLoad = false;
    // The exact second depends on how much virtual time passes before the read, so each stamp from
    // the start to 60 seconds later is tried.
    for (std::int64_t s = kMidsummer2031; s <= kMidsummer2031 + 60; ++s)
        withinTheLoad = withinTheLoad || name == "eeprom-" + EepromBackup::TimeStamp(s) + ".hex";
    EXPECT_TRUE(withinTheLoad) << name;
}

// The clock function returns a fixed stamp, so the second save meets the name of the first and has
// to move on to the suffix -2.
TEST(EepromBackupFile, IsWrittenWholeUnderItsTimeStamp)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "backup-stamp";
    fs::remove_all(folder);
    EepromImage image{};
    image[7] = 0x42;
    EepromBackup backup(folder.string(), [] { return std::string("20261215-142307"); });
    EXPECT_EQ(backup.Save(image), (folder / "eeprom-20261215-142307.hex").string());
    EXPECT_EQ(backup.Save(image), (folder / "eeprom-20261215-142307-2.hex").string());
    std::size_t count = 0;
    // Finding exactly two files, neither ending in .tmp, shows that a save leaves nothing but its
    // finished file.
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_NE(entry.path().extension(), ".tmp");
        ++count;
    }
    EXPECT_EQ(count, 2u);
    fs::remove_all(folder);
}

TEST(EepromBackupFile, ConcurrentSavesInOneSecondAreAllKeptWhole)
{
    // Two stations on one data folder read units in the same second: every read must
    // land in a file of its own, whole, and no temporary file may stay behind.
    const fs::path folder = fs::path(::testing::TempDir()) / "backup-concurrent";
    fs::remove_all(folder);
    constexpr int kSaves = 24;
    // The latch holds each thread until all 24 have arrived, so the saves start together and
    // compete for the same name.
    std::latch start(kSaves);
    // Each thread writes only its own element, so no lock is needed. An exception leaving a thread
    // would end the whole program, so its text is kept here and checked after the joins.
    std::vector<std::string> errors(kSaves);
    std::vector<std::thread> stations;
    for (int i = 0; i < kSaves; ++i) {
        stations.emplace_back([&, i] {
            EepromImage image{};
            // Each thread fills its image with its own number, which makes a file's content tell
            // who wrote it.
            image.fill(static_cast<std::uint8_t>(i));
            EepromBackup backup(folder.string(), [] { return std::string("20261215-142307"); });
            start.arrive_and_wait();
            try {
                backup.Save(image);
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    }
    for (std::thread& t : stations)
        t.join();
    for (const std::string& error : errors)
        EXPECT_EQ(error, "");

    std::set<std::string> names;
    std::set<int> kept;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
        std::ifstream in(entry.path());
        Lines lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find('\r')));
        EepromImage read{};
        ASSERT_EQ(HexToBin(lines, read, static_cast<int>(read.size())), 512) << entry.path();
        // All bytes of a file must be equal; two saves mixed in one file would show as different
        // numbers.
        EXPECT_TRUE(std::all_of(read.begin(), read.end(), [&](std::uint8_t b) { return b == read[0]; }))
            << entry.path();
        kept.insert(read[0]);
    }
    // The first save gets the plain name and the others -2 to -24 without a gap. Comparing the
    // full set of names also reveals a leftover temporary file.
    std::set<std::string> expected = {"eeprom-20261215-142307.hex"};
    for (int n = 2; n <= kSaves; ++n)
        expected.insert("eeprom-20261215-142307-" + std::to_string(n) + ".hex");
    EXPECT_EQ(names, expected);  // no temporary file left either
    // 24 different numbers mean that no save was lost and none was overwritten by another.
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(kSaves));
    fs::remove_all(folder);
}

}  // namespace
