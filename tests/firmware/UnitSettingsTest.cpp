// The unit's settings block never goes lost or to the wrong unit: across a restart of the
// program between the two loads, after a test-firmware load that failed before its read,
// and when the operator writes a copy back. Every question comes before the chip is touched.
#include "station/ActionTable.h"
#include "firmware/SettingsBlock.h"
#include "firmware/SettingsCopy.h"
#include "firmware/WaitingUnit.h"
#include "platform/Utf8Path.h"
#include "programmer/IntelHex.h"
#include "sim/station/VirtualStation.h"
#include "station/Station.h"
#ifndef _WIN32
#include "tests/support/FifoGuard.h"
#endif
#include "tests/support/EepromCopies.h"
#include "tests/support/ScriptedShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct UnitSettings;
void StartAgain(UnitSettings& t);
using Lines = std::vector<std::string>;

const std::string kSavedParams = "===Загружаю сохранённые параметры========";
const std::string kDefaultParams = "===Загружаю параметры по умолчанию=======";

struct UnitSettings : ::testing::Test {
    fs::path folder;
    std::unique_ptr<VirtualStation> sim;
    ScriptedShell shell;
    std::unique_ptr<Station> station;
    std::vector<VerdictRecord> records;

    UnitSettings()
    {
        folder = fs::path(::testing::TempDir()) /
                 ("unit-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~UnitSettings() override { fs::remove_all(folder); }

    std::string WaitingFile() const { return (folder / "unit-waiting.txt").string(); }
    // The unit runs between their two loads, as the station keeps them on disk.
    Lines WaitingRuns() const
    {
        Lines runs;
        for (const UnitOnRecord& r : WaitingUnits(WaitingFile()).List().units)
            runs.push_back(r.unit.unitRun);
        return runs;
    }

    void BuildSim(const char* scenarioText = "")
    {
        sim = std::make_unique<VirtualStation>(ParseScenario(scenarioText));
        sim->files.eepromBackupFolder = (folder / "eeprom").string();
        sim->files.recordsFolder = (folder / "records").string();
        sim->files.waitingUnitFile = WaitingFile();
    }

    // A new start of the program on the same station: nothing held in memory, the same
    // unit on the stand, the same data folder.
    void StartProgram(const OperatorScript& script = {})
    {
        station.reset();
        shell = ScriptedShell{};
        shell.settings.CBSaveEEPROM = true;
        shell.settings.AskUnitNumber = true;
        shell.FollowScript(script);
        station = std::make_unique<Station>(shell, sim->Devices());
        shell.Attach(*station);
        station->AddRecordListener([this](const VerdictRecord& r) { records.push_back(r); });
        station->FormCreate();
        shell.log.clear();
    }

    EepromImage ChipEeprom() const
    {
        EepromImage image{};
        std::copy_n(sim->mcu.Eeprom().begin(), image.size(), image.begin());
        return image;
    }

    // Zeros at 0..6 and from 175 on, `block`'s settings at 7..174.
    void ExpectChipHoldsBlockOf(const EepromImage& block) const
    {
        const EepromImage chip = ChipEeprom();
        for (std::size_t a = 0; a < chip.size(); ++a) {
            const std::uint8_t expected = a >= kSettingsFirst && a <= kSettingsChecksum ? block[a] : 0;
            ASSERT_EQ(chip[a], expected) << "address " << a;
        }
    }

    std::string WriteCopy(const std::string& name, const std::string& text) const
    {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    bool LogHas(const std::string& line) const
    {
        return std::find(shell.log.begin(), shell.log.end(), line) != shell.log.end();
    }
};

void StartAgain(UnitSettings& t)
{
    t.StartProgram();
}

// The customer's unit goes through a test-firmware load, the program is closed, and the
// working firmware comes after a new start: the operator decides which block is written,
// and nothing reaches the programmer before the answer.
TEST_F(UnitSettings, AfterARestartTheWaitingUnitIsNamedAndEachAnswerDoesWhatItSays)
{
    const struct {
        const char* answer;
        TSettingsAnswer given;
        const char* expected;  // "unit", "factory", "nothing"
    } cases[] = {
        {"copy", TSettingsAnswer::Unit, "unit"},
        {"factory", TSettingsAnswer::Factory, "factory"},
        {"cancel", TSettingsAnswer::Cancel, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::remove_all(folder);
        records.clear();
        BuildSim();
        const EepromImage customer = ChipEeprom();
        ASSERT_TRUE(SettingsBlockValid(customer));

        StartProgram();
        shell.unitNumberAnswers = {"SN-777"};
        station->Execute(TActionId::ActProbe20);
        const std::string unitRun = station->UnitRun();
        ASSERT_EQ(records.size(), 1u);
        const std::string copy = records[0].eepromBackup;
        ASSERT_FALSE(copy.empty());
        ASSERT_EQ(WaitingRuns(), Lines{unitRun});

        // The chip's EEPROM is lost in the meantime (a unit that was handled elsewhere
        // looks the same): what the load writes now shows.
        std::fill(sim->mcu.Eeprom().begin(), sim->mcu.Eeprom().end(), 0xFF);
        StartProgram();
        shell.settingsAnswers = {c.given};
        const std::uint64_t commandsBefore = sim->programmer.CommandCount();
        const std::size_t erasesBefore = sim->mcu.Erases();
        station->Execute(TActionId::ActPN420);

        ASSERT_EQ(shell.settingsQuestions.size(), 1u);
        const std::string& question = shell.settingsQuestions[0];
        EXPECT_NE(question.find("№ SN-777"), std::string::npos) << question;
        EXPECT_NE(question.find(unitRun), std::string::npos) << question;
        EXPECT_NE(question.find(copy), std::string::npos) << question;
        EXPECT_TRUE(shell.messages.empty());

        if (std::string(c.expected) == "nothing") {
            EXPECT_EQ(sim->programmer.CommandCount(), commandsBefore) << "not a command to the programmer";
            EXPECT_EQ(sim->mcu.Erases(), erasesBefore);
            EXPECT_EQ(shell.log, (Lines{"Загрузка отменена"}));
            EXPECT_EQ(WaitingRuns(), Lines{unitRun}) << "the unit still waits";
            EXPECT_EQ(records.size(), 1u) << "nothing done, nothing recorded";
            continue;
        }
        if (std::string(c.expected) == "unit") {
            ExpectChipHoldsBlockOf(customer);
            EXPECT_EQ(shell.log.at(0), kSavedParams);
            EXPECT_EQ(shell.log.at(1), "Параметры из копии " + copy);
            EXPECT_EQ(records.back().eepromBackup, copy) << "the journal names the copy written back";
            // The load continues the unit's run: the report counts one unit.
            EXPECT_EQ(records.back().unitRun, unitRun);
            EXPECT_EQ(records.back().unitNumber, "SN-777");
            EXPECT_TRUE(WaitingRuns().empty()) << "a completed working load ends the wait";
        } else {
            EXPECT_EQ(shell.log.at(0), kDefaultParams);
            EXPECT_EQ(ChipEeprom()[kSettingsChecksum], 0x17);
            EXPECT_TRUE(records.back().eepromBackup.empty());
            EXPECT_NE(records.back().unitRun, unitRun) << "a new unit's run";
            EXPECT_EQ(WaitingRuns(), Lines{unitRun}) << "the unit read is not on the stand: it still waits";
        }
        EXPECT_EQ(records.back().verdict, "выполнено");
    }
}

// A new start with nobody waiting, or a unit that never had a valid block, keeps the
// factory settings as they always were: no question.
TEST_F(UnitSettings, NoQuestionWhereNoUnitWaits)
{
    const struct {
        const char* what;
        const char* scenario;
        bool keepTicked;
    } cases[] = {
        {"erased EEPROM read before the restart", "eeprom erased", true},
        {"a bad checksum read before the restart", "eeprom bad-checksum", true},
        {"keep not ticked", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        BuildSim(c.scenario);
        StartProgram();
        station->Execute(TActionId::ActProbe20);
        StartProgram();
        shell.settings.CBSaveEEPROM = c.keepTicked;
        station->Execute(TActionId::ActPN420);
        EXPECT_TRUE(shell.settingsQuestions.empty());
        EXPECT_EQ(shell.log.at(0), kDefaultParams);
    }
}

// A test-firmware load that fails before its EEPROM read leaves the earlier unit's block
// in memory; the next working load asks before it would write another unit's settings.
TEST_F(UnitSettings, AFailedTestLoadBeforeTheReadMakesTheWorkingLoadAskWhoseBlockItHolds)
{
    const struct {
        TSettingsAnswer answer;
        const char* expected;
    } cases[] = {
        {TSettingsAnswer::Unit, "held"},
        {TSettingsAnswer::Factory, "factory"},
        {TSettingsAnswer::Cancel, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fs::remove_all(folder);
        BuildSim();
        const EepromImage first = ChipEeprom();
        StartProgram();
        shell.unitNumberAnswers = {"A-1", "B-2"};
        station->Execute(TActionId::ActProbe20);
        const std::string firstRun = station->UnitRun();

        // The next unit: the programmer is not reached (a port that does not exist).
        shell.settings.CmBCOM = "COM9";
        station->Execute(TActionId::ActProbe20);
        ASSERT_EQ(shell.messages.size(), 1u);
        ASSERT_NE(station->UnitRun(), firstRun);
        shell.settings.CmBCOM = "COM1";
        shell.messages.clear();
        shell.log.clear();

        shell.settingsAnswers = {c.answer};
        const std::uint64_t commandsBefore = sim->programmer.CommandCount();
        std::fill(sim->mcu.Eeprom().begin(), sim->mcu.Eeprom().end(), 0xFF);
        station->Execute(TActionId::ActPN420);
        ASSERT_EQ(shell.settingsQuestions.size(), 1u);
        const std::string& question = shell.settingsQuestions[0];
        EXPECT_NE(question.find("№ A-1"), std::string::npos) << question;
        EXPECT_NE(question.find(firstRun), std::string::npos) << question;
        EXPECT_NE(question.find(station->UnitRun()), std::string::npos) << "the unit on the stand now: " << question;
        if (std::string(c.expected) == "nothing") {
            EXPECT_EQ(sim->programmer.CommandCount(), commandsBefore);
            EXPECT_EQ(shell.log, (Lines{"Загрузка отменена"}));
        } else if (std::string(c.expected) == "held") {
            ExpectChipHoldsBlockOf(first);
            EXPECT_EQ(shell.log.at(0), kSavedParams);
        } else {
            EXPECT_EQ(shell.log.at(0), kDefaultParams);
        }
        EXPECT_TRUE(shell.messages.empty());
    }
}

// Within one unit's run the held block is written as always, however often: no question.
TEST_F(UnitSettings, TheSameUnitsBlockIsWrittenWithoutAQuestionAgainAndAgain)
{
    BuildSim();
    const EepromImage customer = ChipEeprom();
    StartProgram();
    station->Execute(TActionId::ActProbe20);
    // A failed working load (its file is missing) leaves the unit waiting; the retry
    // writes the same block.
    shell.settings.FESetupPN420 = (folder / "nowhere.hex").string();
    station->Execute(TActionId::ActPN420);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(WaitingRuns(), Lines{station->UnitRun()});
    shell.settings.FESetupPN420.clear();
    station->Execute(TActionId::ActPN420);
    station->Execute(TActionId::ActPN420);
    EXPECT_TRUE(shell.settingsQuestions.empty());
    ExpectChipHoldsBlockOf(customer);
    EXPECT_TRUE(WaitingRuns().empty());
    // The journal names the copy of the block each load wrote.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].eepromBackup, records[0].eepromBackup);
}

TEST_F(UnitSettings, TheWaitingUnitIsKeptWholeAndWaitsThroughAnotherUnitsRead)
{
    BuildSim();
    StartProgram();
    shell.unitNumberAnswers = {"SN-1", "SN-2"};
    sim->wallClock.Set(1'766'067'787);
    station->Execute(TActionId::ActProbe20);
    const std::string first = station->UnitRun();
    const WaitingUnits::Listing listing = WaitingUnits(WaitingFile()).List();
    ASSERT_TRUE(listing.unreadable.empty()) << listing.unreadable[0].problem;
    ASSERT_EQ(listing.units.size(), 1u);
    const UnitOnRecord& waiting = listing.units[0];
    EXPECT_EQ(waiting.state, UnitState::Waiting);
    EXPECT_EQ(waiting.unit.unitRun, first);
    EXPECT_EQ(waiting.unit.unitNumber, "SN-1");
    EXPECT_EQ(waiting.unit.copy, records.at(0).eepromBackup);
    EXPECT_GE(waiting.unit.readSeconds, 1'766'067'787);
    EXPECT_LT(waiting.unit.readSeconds, 1'766'067'787 + 60);
    // Nothing but the record itself is left in the folder (no temporary file).
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(WaitingUnits(WaitingFile()).Folder()))
        ++files;
    EXPECT_EQ(files, 1u);

    // The next unit's read of a block that cannot be kept leaves the first unit waiting,
    // and the log says so before the chip is touched.
    sim->Rescript(ParseScenario("eeprom erased"));
    shell.log.clear();
    station->Execute(TActionId::ActProbe20);
    EXPECT_EQ(shell.log.at(0), "Номер УОО: SN-2");
    EXPECT_EQ(shell.log.at(1), "УОО № SN-1 (прогон " + first + ") ожидает загрузки PN420");
    EXPECT_EQ(WaitingRuns(), Lines{first});
}

// Every rare path of a factory day, each after a new start of the program: nobody
// answering (an unattended run) gets no block written at all, neither the factory block
// nor another unit's, and the question is asked (an unattended run ends with 1); the
// operator's answer writes the block of the unit named, and the working load's journal row
// carries that unit's run and number.
TEST_F(UnitSettings, EveryRarePathAsksBeforeWritingAnyBlockAndTheLoadContinuesTheUnitsRun)
{
    struct Unit {
        std::string run;
        std::string number;
        std::string copy;
        EepromImage block{};
    };
    struct Case {
        const char* what;
        // Leaves the station's disk as the path does; the units that should be offered.
        std::function<std::vector<Unit>(UnitSettings&)> arrange;
        // The working load, once the program has started again.
        std::function<void(UnitSettings&)> load;
        std::size_t unitButtons;  // the unit buttons the question offers
        std::size_t answerUnit;   // the unit the operator then says is on the stand
        bool answerable;          // a unit can be written (false: only the factory block)
        std::size_t stillWaiting = 0;  // units that wait once the chosen one is written
    };
    // A test-firmware load of a unit with this block and number, to its end.
    const auto read = [](UnitSettings& t, std::uint8_t seed, const std::string& number) {
        const EepromImage block = CustomerImage(seed);
        std::copy(block.begin(), block.end(), t.sim->mcu.Eeprom().begin());
        t.shell.unitNumberAnswers = {number};
        t.station->Execute(TActionId::ActProbe20);
        return Unit{t.station->UnitRun(), number, t.records.back().eepromBackup, block};
    };
    const auto plainLoad = [](UnitSettings& t) { t.station->Execute(TActionId::ActPN420); };
    const Case cases[] = {
        {"killed while it reads, before the copy is on disk",
         [&](UnitSettings& t) {
             const EepromImage block = CustomerImage(4);
             std::copy(block.begin(), block.end(), t.sim->mcu.Eeprom().begin());
             t.shell.unitNumberAnswers = {"K-1"};
             // The program ends where the read begins, as a power cut would end it.
             t.shell.onLog = [](const std::string& line) {
                 if (line == "===Сохраняю установленные параметры======")
                     throw std::runtime_error("power cut");
             };
             t.station->Execute(TActionId::ActProbe20);
             t.shell.onLog = nullptr;
             return std::vector<Unit>{{t.station->UnitRun(), "K-1", "", block}};
         },
         plainLoad, 1, 0, true},
        {"the copy cannot be kept (a file where the copy folder goes)",
         [&](UnitSettings& t) {
             std::ofstream(t.folder / "occupied") << "a file";
             t.sim->files.eepromBackupFolder = (t.folder / "occupied").string();
             StartAgain(t);
             const EepromImage block = CustomerImage(6);
             std::copy(block.begin(), block.end(), t.sim->mcu.Eeprom().begin());
             t.shell.unitNumberAnswers = {"F-1"};
             t.station->Execute(TActionId::ActProbe20);
             EXPECT_NE(t.sim->mcu.Flash()[4], 'P') << "no test firmware over a block held nowhere";
             t.sim->files.eepromBackupFolder = (t.folder / "eeprom").string();
             return std::vector<Unit>{{t.station->UnitRun(), "F-1", "", block}};
         },
         plainLoad, 1, 0, true},
        {"the waiting unit's record is damaged",
         [&](UnitSettings& t) {
             read(t, 7, "D-1");
             for (const UnitOnRecord& r : WaitingUnits(t.WaitingFile()).List().units)
                 std::ofstream(r.file, std::ios::binary | std::ios::trunc) << "unit-run=\ncopy=\x01\x02";
             return std::vector<Unit>{};
         },
         plainLoad, 0, 0, false},
        {"another unit's copy named while a unit waits",
         [&](UnitSettings& t) {
             const Unit a = read(t, 8, "A-1");
             t.station->Execute(TActionId::ActPN420);  // A is finished
             read(t, 9, "B-2");                        // B waits
             return std::vector<Unit>{a};
         },
         [](UnitSettings& t) { t.station->ExecutePN420FromCopy(t.records.at(0).eepromBackup); }, 1, 0, true, 1},
        {"two units wait",
         [&](UnitSettings& t) {
             const Unit a = read(t, 10, "A-1");
             const Unit b = read(t, 11, "B-2");
             return std::vector<Unit>{a, b};
         },
         plainLoad, 2, 0, true, 1},
        {"two programs on one data folder, each read a unit",
         [&](UnitSettings& t) {
             const Unit a = read(t, 12, "A-1");
             // A second program on the same folder and clock reads another unit.
             ScriptedShell other;
             other.settings.CBSaveEEPROM = true;
             other.settings.AskUnitNumber = true;
             other.unitNumberAnswers = {"B-2"};
             Station second(other, t.sim->Devices());
             other.Attach(second);
             std::string secondRun;
             second.AddRecordListener([&](const VerdictRecord& r) { secondRun = r.unitRun; });
             const EepromImage block = CustomerImage(13);
             std::copy(block.begin(), block.end(), t.sim->mcu.Eeprom().begin());
             second.FormCreate();
             second.Execute(TActionId::ActProbe20);
             return std::vector<Unit>{a, Unit{secondRun, "B-2", "", block}};
         },
         plainLoad, 2, 1, true, 1},
    };
    for (const Case& c : cases) {
        for (const bool answered : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (answered ? ", answered" : ", nobody answers"));
            fs::remove_all(folder);
            fs::create_directories(folder);
            records.clear();
            BuildSim();
            StartProgram();
            const std::vector<Unit> units = c.arrange(*this);
            if (HasFatalFailure())
                return;
            // Whatever is in the chip now stays there unless the operator says otherwise.
            std::fill(sim->mcu.Eeprom().begin(), sim->mcu.Eeprom().end(), 0x5A);
            const EepromImage untouched = ChipEeprom();
            StartProgram();
            if (answered)
                shell.settingsAnswers = {c.answerable ? TSettingsChoice(TSettingsAnswer::Unit, c.answerUnit)
                                                      : TSettingsChoice(TSettingsAnswer::Factory)};
            // A unit whose read was cut off is taken from its own EEPROM.
            if (answered && c.answerable && units.at(c.answerUnit).copy.empty())
                std::copy(units[c.answerUnit].block.begin(), units[c.answerUnit].block.end(),
                          sim->mcu.Eeprom().begin());
            const std::uint64_t commandsBefore = sim->programmer.CommandCount();
            const std::size_t recordsBefore = records.size();
            c.load(*this);

            ASSERT_EQ(shell.settingsQuestions.size(), 1u) << "the question comes first";
            EXPECT_EQ(shell.settingsUnits.at(0).size(), c.unitButtons) << shell.settingsQuestions[0];
            for (const Unit& u : units) {
                EXPECT_NE(shell.settingsQuestions[0].find(u.run), std::string::npos) << shell.settingsQuestions[0];
                if (!u.copy.empty()) {
                    EXPECT_NE(shell.settingsQuestions[0].find(u.copy), std::string::npos) << shell.settingsQuestions[0];
                }
            }
            if (!answered) {
                // "Отмена": an unattended run's answer, and its exit code 1.
                EXPECT_EQ(sim->programmer.CommandCount(), commandsBefore) << "not a command to the programmer";
                EXPECT_EQ(ChipEeprom(), untouched);
                EXPECT_FALSE(LogHas(kDefaultParams));
                EXPECT_EQ(records.size(), recordsBefore) << "nothing done, nothing recorded";
                continue;
            }
            ASSERT_EQ(records.size(), recordsBefore + 1);
            const VerdictRecord& row = records.back();
            EXPECT_EQ(row.verdict, "выполнено") << row.error;
            if (!c.answerable) {
                EXPECT_TRUE(LogHas(kDefaultParams)) << "the factory block, as the operator said";
                EXPECT_TRUE(WaitingUnits(WaitingFile()).List().unreadable.empty()) << "the damaged record is set aside";
                continue;
            }
            const Unit& chosen = units.at(c.answerUnit);
            ExpectChipHoldsBlockOf(chosen.block);
            EXPECT_FALSE(LogHas(kDefaultParams));
            EXPECT_EQ(row.unitRun, chosen.run) << "the load continues the unit's run";
            EXPECT_EQ(row.unitNumber, chosen.number);
            const Lines waiting = WaitingRuns();
            EXPECT_EQ(std::count(waiting.begin(), waiting.end(), chosen.run), 0) << "the unit is finished";
            EXPECT_EQ(waiting.size(), c.stillWaiting) << "every other unit still waits";
        }
    }
}

// Many units waiting: the box offers six, the cut-off read among them however old (its
// block is in no copy), then the newest; the rest are counted and sent to the menu's list.
TEST_F(UnitSettings, ManyWaitingUnitsOfferTheCutOffReadsAndTheNewest)
{
    BuildSim();
    const WaitingUnits units(WaitingFile());
    units.BeginRead({"R-0", "C-0", {}, 100});
    for (int k = 1; k <= 7; ++k)
        units.Keep({"R-" + std::to_string(k), "W-" + std::to_string(k), "/copies/eeprom-" + std::to_string(k) + ".hex",
                    100 + k});
    StartProgram();
    station->Execute(TActionId::ActPN420);
    ASSERT_EQ(shell.settingsUnits.size(), 1u);
    EXPECT_EQ(shell.settingsUnits[0],
              (Lines{"Параметры УОО № C-0 из его EEPROM", "Параметры УОО № W-3", "Параметры УОО № W-4",
                     "Параметры УОО № W-5", "Параметры УОО № W-6", "Параметры УОО № W-7"}));
    EXPECT_NE(shell.settingsQuestions[0].find("Ещё 2 УОО ожидают дольше"), std::string::npos) << shell.settingsQuestions[0];
    EXPECT_EQ(shell.log.back(), "Загрузка отменена");
}

TEST(WaitingUnitRecord, ADamagedOrForeignFileGivesNoUnitAndSaysWhy)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "waiting-unit-record";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "unit-waiting.txt").string();
    const WaitingUnitFile file(path);
    const UnitSettingsOrigin unit{"ST-20261218-101010-1", "№ 5 = пять", "/data/eeprom/eeprom-1.hex", 42};
    file.Keep(unit);
    EXPECT_EQ(file.Read(), unit) << "an \"=\" inside a value survives";

    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"no copy", "unit-run=A\nread=1\n"},
        {"a time that is no number", "unit-run=A\ncopy=c\nread=12x\n"},
        {"binary junk", std::string("\0\1\2\3", 4)},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << d.text;
        std::string problem;
        EXPECT_FALSE(file.Read(&problem));
        EXPECT_NE(problem.find(path), std::string::npos) << problem;
    }
    fs::remove(path);
    fs::create_directory(path);
    std::string problem;
    EXPECT_FALSE(file.Read(&problem)) << "a folder in its place";
    EXPECT_FALSE(problem.empty());
    fs::remove(path);

    file.End();
    std::string none;
    EXPECT_FALSE(file.Read(&none));
    EXPECT_TRUE(none.empty()) << "no file: simply nobody waits";
    fs::remove_all(folder);
}

// "Загрузка PN420 из копии…" and --eeprom-from: the copy's block, in place of the held one,
// by the same chip operations; the held block stays for the unit it belongs to.
TEST_F(UnitSettings, ACopyWrittenBackGoesToTheChipAndTheJournalNamesIt)
{
    BuildSim();
    const EepromImage customer = ChipEeprom();
    const EepromImage other = CustomerImage();
    const std::string copy = WriteCopy("eeprom-20261201-080000.hex", HexOf(other));
    StartProgram();
    station->Execute(TActionId::ActProbe20);
    sim->programmer.SetKeepLog(true);
    sim->programmer.ClearCommands();
    station->ExecutePN420FromCopy(copy);
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_TRUE(shell.settingsQuestions.empty());
    ExpectChipHoldsBlockOf(other);
    const std::vector<VirtualProgrammer::Command> fromCopy = sim->programmer.Commands();
    EXPECT_EQ(shell.log.at(shell.log.size() - 4), kSavedParams);
    EXPECT_EQ(shell.log.at(shell.log.size() - 3), "Параметры из копии " + copy);
    EXPECT_EQ(records.back().eepromBackup, copy);
    EXPECT_EQ(sim->mcu.Configuration()[3], 0xFC) << "locked as always";

    // The same chip operations in the same order as the load of the held block; only
    // the EEPROM's bytes differ.
    sim->programmer.ClearCommands();
    station->Execute(TActionId::ActPN420);
    ExpectChipHoldsBlockOf(customer);
    const std::vector<VirtualProgrammer::Command> held = sim->programmer.Commands();
    ASSERT_EQ(fromCopy.size(), held.size());
    std::size_t differing = 0;
    for (std::size_t k = 0; k < held.size(); ++k) {
        ASSERT_EQ(fromCopy[k].Bytes.at(0), held[k].Bytes.at(0)) << "command " << k;
        differing += fromCopy[k].Bytes != held[k].Bytes;
    }
    EXPECT_GT(differing, 0u);
    EXPECT_LE(differing, kSettingsCount + 1) << "the settings block's bytes only";
}

TEST_F(UnitSettings, ACopyThatWillNotDoIsRefusedBeforeAnyCommand)
{
    BuildSim();
    EepromImage badSum = CustomerImage();
    badSum[kSettingsChecksum] ^= 0x01;
    EepromImage image = CustomerImage();
    struct Case {
        const char* what;
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"a wrong checksum", WriteCopy("bad-sum.hex", HexOf(badSum)),
         "неверная контрольная сумма параметров (в файле 0x" + std::string(1, "0123456789ABCDEF"[badSum[174] >> 4]) +
             std::string(1, "0123456789ABCDEF"[badSum[174] & 15]) + ", должна быть 0x"},
        {"300 bytes", WriteCopy("short.hex", HexOf(image, 300)), "в нем 300 байт вместо 512"},
        {"not Intel HEX", WriteCopy("text.hex", "hello\r\n"), "это не файл Intel HEX"},
        {"a folder", folder.string(), "Указанный путь ведет к папке"},
        // The system's own wording differs between systems and their versions: only that
        // one follows.
        {"no file", (folder / "nowhere.hex").string(), ""},
    };
#ifndef _WIN32
    const std::string fifo = (folder / "fifo.hex").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({"a FIFO", fifo, ""});
#endif
    StartProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        shell.log.clear();
        const std::uint64_t commandsBefore = sim->programmer.CommandCount();
        const auto run = [&] { station->ExecutePN420FromCopy(c.path); };
#ifndef _WIN32
        if (c.path == fifo)
            ASSERT_TRUE(ReturnsAtOnce(fifo, run));
        else
#endif
            run();
        EXPECT_EQ(sim->programmer.CommandCount(), commandsBefore);
        ASSERT_EQ(shell.messages.size(), 1u);
        const std::string& text = shell.messages[0].text;
        const std::string own = "Файл \"" + NativePath(c.path) + "\" не подходит как копия параметров УОО: ";
        EXPECT_TRUE(text.starts_with(own)) << text;
        EXPECT_GT(text.size(), own.size() + 1) << "a reason follows: " << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(records.back().verdict, "не выполнено");
        for (const ActionInfo& a : kActionList)
            EXPECT_TRUE(shell.ActionEnabled(a.id)) << a.name;
    }
}

}  // namespace
