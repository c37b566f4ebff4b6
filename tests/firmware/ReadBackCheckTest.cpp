// The loads' read-back check ("Проверять запись") on the virtual station: a chip with a
// cell that takes no writes fails a checked load with the cell's address, and the working
// load then leaves the chip unlocked; an unchecked load cannot tell; a healthy chip passes
// either way, and only a checked load reads back, the working load before its fuses.
#include "firmware/SettingsBlock.h"
#include "sim/station/DemoFirmware.h"
#include "sim/station/VirtualStation.h"
#include "station/ActionTable.h"
#include "station/Station.h"
#include "tests/support/ScriptedShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Command = VirtualProgrammer::Command;

const std::string kVerifyHeading = "===Проверяю запись=======================";

struct ReadBackFixture : ::testing::Test {
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("read-back-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<VirtualStation> sim;
    ScriptedShell shell;
    std::unique_ptr<Station> station;
    std::vector<VerdictRecord> records;

    ReadBackFixture() { fs::remove_all(folder); }
    ~ReadBackFixture() override
    {
        station.reset();
        fs::remove_all(folder);
    }

    // A station of its own for each case: its records, copies and waiting unit in a
    // folder of their own, the protection ticked, the programmer's commands kept.
    void Build(const std::string& scenarioText, bool verify)
    {
        station.reset();
        shell = ScriptedShell {};
        records.clear();
        const fs::path own = folder / std::to_string(++built_);
        sim = std::make_unique<VirtualStation>(ParseScenario(scenarioText));
        sim->files.eepromBackupFolder = (own / "eeprom").string();
        sim->files.recordsFolder = own.string();
        sim->files.waitingUnitFile = (own / kWaitingUnitFileName).string();
        sim->programmer.SetKeepLog(true);
        station = std::make_unique<Station>(shell, sim->Devices());
        shell.Attach(*station);
        station->AddRecordListener([this](const VerdictRecord& r) { records.push_back(r); });
        station->FormCreate();
        shell.settings.CBProtect = true;
        shell.settings.VerifyWrites = verify;
        shell.log.clear();
        sim->programmer.ClearCommands();
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const ScriptedShell::Message& m : shell.messages)
            texts.push_back(m.text);
        return texts;
    }

    bool Logged(const std::string& line) const
    {
        return std::find(shell.log.begin(), shell.log.end(), line) != shell.log.end();
    }

private:
    int built_ = 0;
};

// Whether the flash holds the image, except at the one position given.
bool FlashHoldsBut(const VirtualMcu& mcu, DemoFirmware which, std::size_t except)
{
    const std::vector<std::uint8_t> image = DemoFirmwareImage(which);
    for (std::size_t i = 0; i < image.size(); ++i)
        if (i != except && mcu.Flash()[i] != image[i])
            return false;
    return true;
}

// Each worn cell a load writes something else to: checked, the load ends with the
// cell's address before the lock; unchecked, it "succeeds" on a chip that holds a wrong
// byte. Flash 0x0100 and 0x027F (the test image's last byte) go blank in the erase; EEPROM
// 0x002C holds a customer's 0x64 where the factory settings have 0x50, and an erased
// EEPROM's checksum cell its 0xFF where they have 0x17.
TEST_F(ReadBackFixture, ACellThatTakesNoWriteFailsTheCheckedLoadOnlyAndLeavesTheChipUnlocked)
{
    using enum TActionId;
    const struct {
        const char* scenario;
        TActionId load;
        std::size_t flashCell;  // the stuck flash position, or past the image
        const char* error;
    } cases[] = {
        {"flash stuck 0x0100", ActProbe20, 0x0100,
         "Ошибка проверки записи: флэш-память, адрес 0x0100: записано 0x00, прочитано 0xFF"},
        {"flash stuck 0x027F", ActProbe20, 0x027F,
         "Ошибка проверки записи: флэш-память, адрес 0x027F: записано 0x79, прочитано 0xFF"},
        {"flash stuck 0x0100", ActPN420, 0x0100,
         "Ошибка проверки записи: флэш-память, адрес 0x0100: записано 0x00, прочитано 0xFF"},
        {"eeprom stuck 0x002C", ActPN420, SIZE_MAX,
         "Ошибка проверки записи: EEPROM, адрес 0x002C: записано 0x50, прочитано 0x64"},
        {"eeprom erased\neeprom stuck 0x00AE", ActPN420, SIZE_MAX,
         "Ошибка проверки записи: EEPROM, адрес 0x00AE: записано 0x17, прочитано 0xFF"},
    };
    for (const auto& c : cases) {
        const DemoFirmware image = c.load == ActProbe20 ? DemoFirmware::Probe20 : DemoFirmware::PN420;
        for (const bool verify : {true, false}) {
            SCOPED_TRACE(std::string(c.scenario) + (c.load == ActProbe20 ? ", ActProbe20" : ", ActPN420") +
                         (verify ? ", checked" : ", unchecked"));
            Build(c.scenario, verify);
            station->Execute(c.load);

            // Either way the image went to the flash, and the worn cell did not take it.
            EXPECT_TRUE(FlashHoldsBut(sim->mcu, image, c.flashCell));
            if (c.flashCell != SIZE_MAX) {
                EXPECT_EQ(sim->mcu.Flash()[c.flashCell], 0xFF);
            }
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].action, c.load == ActProbe20 ? "ActProbe20" : "ActPN420");
            EXPECT_EQ(Logged(kVerifyHeading), verify);
            if (verify) {
                // The error box, as the journal keeps it too, ends its sentence.
                const std::string box = c.error + std::string(".");
                EXPECT_EQ(MessageTexts(), std::vector<std::string> {box});
                EXPECT_EQ(shell.log.back(), kVerifyHeading);
                EXPECT_EQ(records[0].verdict, "не выполнено");
                EXPECT_EQ(records[0].error, box);
                // The working load stops before its fuses: the chip stays open for another load.
                EXPECT_EQ(sim->mcu.Configuration(), (std::array<std::uint8_t, 4> {0x2E, 0xE7, 0xFF, 0xFF}));
            } else {
                // The station cannot know: the load "succeeds" and locks a faulty chip.
                EXPECT_TRUE(shell.messages.empty()) << shell.messages[0].text;
                EXPECT_EQ(records[0].verdict, "выполнено");
                const std::uint8_t lock = c.load == ActPN420 ? 0xFC : 0xFF;
                EXPECT_EQ(sim->mcu.Configuration(), (std::array<std::uint8_t, 4> {0x2E, 0xE7, 0xFF, lock}));
            }
        }
    }
}

struct CommandCount {
    std::size_t flashReads = 0;   // 'R': one word
    std::size_t eepromReads = 0;  // 'd': one byte
    bool operator==(const CommandCount&) const = default;
};

// The programmer's commands from `from` on, and before `to`.
CommandCount ReadsIn(const std::vector<Command>& commands, std::size_t from, std::size_t to)
{
    CommandCount count;
    for (std::size_t i = from; i < to; ++i) {
        count.flashReads += commands[i].Bytes[0] == 'R';
        count.eepromReads += commands[i].Bytes[0] == 'd';
    }
    return count;
}

std::size_t LastOf(const std::vector<Command>& commands, std::uint8_t letter)
{
    for (std::size_t i = commands.size(); i-- > 0;)
        if (commands[i].Bytes[0] == letter)
            return i;
    return commands.size();
}

bool IsConfigurationWrite(const Command& c)
{
    return c.Bytes.size() == 5 && c.Bytes[0] == ';' && c.Bytes[1] == 0xAC &&
           (c.Bytes[2] == 0xA0 || c.Bytes[2] == 0xA8 || c.Bytes[2] == 0xA4 || c.Bytes[2] == 0xE0);
}

// A healthy chip passes both loads, checked or not. Only the checked load reads back, all
// of the 16 KB flash (8192 words) after its last page write, and for the working load the
// 512-byte EEPROM too, before its fuse and lock writes. The test-firmware load reads the
// unit's EEPROM in any case, before it writes the flash.
TEST_F(ReadBackFixture, AHealthyChipPassesAndOnlyACheckedLoadReadsBack)
{
    using enum TActionId;
    const struct {
        TActionId load;
        bool verify;
        CommandCount beforeFlashWrite;  // ... ends at the load's last page write
        CommandCount afterFlashWrite;
    } cases[] = {
        {ActProbe20, false, {0, 512}, {0, 0}},
        {ActProbe20, true, {0, 512}, {8192, 0}},
        {ActPN420, false, {0, 0}, {0, 0}},
        {ActPN420, true, {0, 0}, {8192, 512}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.load == ActProbe20 ? "ActProbe20" : "ActPN420") + (c.verify ? ", checked" : ", unchecked"));
        Build("", c.verify);
        station->Execute(c.load);
        EXPECT_TRUE(shell.messages.empty()) << shell.messages[0].text;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].verdict, "выполнено");
        EXPECT_EQ(Logged(kVerifyHeading), c.verify);
        EXPECT_TRUE(FlashHoldsBut(sim->mcu, c.load == ActProbe20 ? DemoFirmware::Probe20 : DemoFirmware::PN420, SIZE_MAX));

        const std::vector<Command> commands = sim->programmer.Commands();
        ASSERT_LT(commands.size(), Recorder<Command>::kDefaultLimit) << "the log lost the load's first commands";
        const std::size_t lastPage = LastOf(commands, 'm');
        ASSERT_LT(lastPage, commands.size());
        EXPECT_EQ(ReadsIn(commands, 0, lastPage), c.beforeFlashWrite);
        EXPECT_EQ(ReadsIn(commands, lastPage, commands.size()), c.afterFlashWrite);
        if (c.load == ActPN420) {
            const auto fuses = std::find_if(commands.begin(), commands.end(), IsConfigurationWrite);
            ASSERT_NE(fuses, commands.end());
            const auto configuration = static_cast<std::size_t>(fuses - commands.begin());
            EXPECT_EQ(ReadsIn(commands, configuration, commands.size()), CommandCount {}) << "read back after the fuses";
            EXPECT_EQ(sim->mcu.Configuration()[VirtualMcu::Lock], 0xFC);
        }
    }
}

}  // namespace
