// The settings' stored names and forms, restoring them, and the address the settings
// dialog hands to the stand.
#include "StationFixture.h"

#include "core/LptAddress.h"

#include <map>

namespace {

// The expected list is compared as a whole, so names, text forms and order are fixed together.
// Order matters when restoring, because the two revision buttons influence each other. Lists are
// stored by index: 0 is COM1 and 19200 baud.
TEST(StoredSettings, DesignValuesInTheirNamesFormsAndOrder)
{
    const std::vector<StoredValue> values = StoredValuesOf(StationSettings{});
    std::vector<std::pair<std::string, std::string>> got;
    for (const StoredValue& v : values)
        got.emplace_back(v.name, v.value);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"EdRQNum_Text", ""},
        {"EdLPT_Text", "378"},
        {"CBSound_Checked", "False"},
        {"CBNoQuestion_Checked", "False"},
        {"SEParam_Value", "0"},
        {"FESetupPN420_FileName", ""},
        {"FESetupProbe20_FileName", ""},
        {"CBSaveEEPROM_Checked", "False"},
        {"CBCheckAll_Checked", "False"},
        {"CmBBaudRate_ItemIndex", "0"},
        {"CmBCOM_ItemIndex", "0"},
        {"CBProtect_Checked", "True"},
        {"CBNetReduce_Checked", "False"},
        {"RbRev5_Checked", "False"},
        {"RbRev6_Checked", "False"},
    };
    EXPECT_EQ(got, expected);
}

// The edited settings go out as name and text pairs and into a fresh object, as saving and loading
// would do. CBCycles is set on purpose: it has no stored name, so it must come back false.
TEST(StoredSettings, EveryValueSurvivesARoundTripAndCyclesIsNeverStored)
{
    StationSettings edited;
    // The values differ from the design ones wherever a value must be seen to survive: a lost
    // value would otherwise look like a restored one. The paths bring blanks, Cyrillic letters and
    // backslashes through the text form.
    edited.EdRQNum = "12345";
    edited.EdLPT = "278";
    edited.CmBCOM = "COM3";
    edited.CmBBaudRate = "115200";
    edited.FESetupProbe20 = "/home/оператор/Probe20 v2.hex";
    edited.FESetupPN420 = "C:\\Прошивки\\PN420.hex";
    edited.CBSound = edited.CBNoQuestion = edited.CBSaveEEPROM = edited.CBCheckAll = true;
    edited.CBProtect = false;
    edited.RbRev6 = true;
    edited.SEParam = 5;
    edited.CBNetReduce = true;
    edited.CBCycles = true;

    StationSettings restored;
    // Each name that is written must also be accepted when read, so a name known to only one of
    // the two functions fails here.
    for (const StoredValue& v : StoredValuesOf(edited))
        EXPECT_TRUE(ApplyStoredValue(restored, v.name, v.value)) << v.name;
    edited.CBCycles = false;
    EXPECT_EQ(StoredValuesOf(restored).size(), 15u);
    for (const StoredValue& v : StoredValuesOf(restored))
        EXPECT_NE(v.name, "CBCycles_Checked");
    // The port travels as an index, not as text: COM3 is stored as 2 and has to turn into COM3
    // again.
    EXPECT_EQ(restored.CmBCOM, "COM3");
    EXPECT_EQ(restored.FESetupProbe20, edited.FESetupProbe20);
    EXPECT_TRUE(restored.RbRev6);
    // RbRev5 was not set in the edited copy; restoring RbRev6 must not switch it on.
    EXPECT_FALSE(restored.RbRev5);
    EXPECT_FALSE(restored.CBCycles);
    EXPECT_EQ(restored.SEParam, 5);
}

// The rows show three outcomes: a value taken after trimming, a number clamped to the range, and a
// refusal that leaves the design value. SEParam "12" is accepted as 7, while a list index outside
// the list is refused: 7 gives COM8, 8 and -1 keep COM1.
TEST(StoredSettings, ValuesAreTrimmedAndParsedInTheirForms)
{
    const struct {
        const char* name;
        const char* stored;
        bool accepted;
        // Each row looks only at the field its name addresses. For refused rows this is the design
        // value, which proves that a failed parse did not write half a result.
        std::function<bool(const StationSettings&)> holds;
    } cases[] = {
        {"EdLPT_Text", "  278\t", true, [](const StationSettings& s) { return s.EdLPT == "278"; }},
        {"CBProtect_Checked", " False ", true, [](const StationSettings& s) { return !s.CBProtect; }},
        {"CBSound_Checked", "true", true, [](const StationSettings& s) { return s.CBSound; }},
        {"CBSound_Checked", "yes please", false, [](const StationSettings& s) { return !s.CBSound; }},
        {"SEParam_Value", "3", true, [](const StationSettings& s) { return s.SEParam == 3; }},
        {"SEParam_Value", " 4.0 ", true, [](const StationSettings& s) { return s.SEParam == 4; }},
        {"SEParam_Value", "12", true, [](const StationSettings& s) { return s.SEParam == 7; }},
        {"SEParam_Value", "2,5", false, [](const StationSettings& s) { return s.SEParam == 0; }},
        {"CmBCOM_ItemIndex", "7", true, [](const StationSettings& s) { return s.CmBCOM == "COM8"; }},
        {"CmBCOM_ItemIndex", "8", false, [](const StationSettings& s) { return s.CmBCOM == "COM1"; }},
        {"CmBCOM_ItemIndex", "-1", false, [](const StationSettings& s) { return s.CmBCOM == "COM1"; }},
        {"CmBBaudRate_ItemIndex", "1", true, [](const StationSettings& s) { return s.CmBBaudRate == "115200"; }},
        {"CmBBaudRate_ItemIndex", "x", false, [](const StationSettings& s) { return s.CmBBaudRate == "19200"; }},
        {"Unknown_Value", "1", false, [](const StationSettings&) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
        // A new object for each row keeps an accepted value from passing as the untouched design
        // value of a later row.
        StationSettings s;
        EXPECT_EQ(ApplyStoredValue(s, c.name, c.stored), c.accepted);
        EXPECT_TRUE(c.holds(s));
    }
}

// Fractions are rounded to the nearest whole number: 6.6 gives 7 and 2.4 gives 2. 1e400 is beyond
// a double and 1e-400 below it, yet both are numbers and are accepted, while a spelled-out "inf"
// is refused. Checking the parsed result for infinity alone could not tell these apart.
TEST(StoredSettings, SpinValueOfAnySizeClampsToTheNearerEnd)
{
    // The control keeps 0..7 whatever a hand-edited store holds; a value too large for
    // any integer still lands at its own end. Only decimal numbers are the stored form.
    const struct {
        const char* stored;
        bool accepted;
        int value;  // 3 (as before) when refused
    } cases[] = {{"1e19", true, 7}, {"1e30", true, 7}, {"9.3e18", true, 7}, {"1e308", true, 7},
                 {"1e400", true, 7}, {"-1e19", true, 0}, {"-1e400", true, 0}, {"-1", true, 0},
                 {"7.4", true, 7}, {"7.5", true, 7}, {"6.6", true, 7}, {"2.4", true, 2},
                 {"-0.4", true, 0}, {"1e-400", true, 0}, {"nan", false, 3}, {"inf", false, 3},
                 {"-inf", false, 3}, {"infinity", false, 3}, {"1e19x", false, 3}, {"", false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        StationSettings s;
        // 3 is neither end of the range nor the design value 0, so a refusal cannot be mistaken
        // for a value clamped to 0 or 7.
        s.SEParam = 3;
        EXPECT_EQ(ApplyStoredValue(s, "SEParam_Value", c.stored), c.accepted);
        EXPECT_EQ(s.SEParam, c.value);
    }
}

// The buttons exclude each other: setting RbRev6 clears RbRev5, so a store with both true ends on
// RbRev6. Storing False for RbRev6 leaves RbRev5 alone, as the third row shows.
TEST(StoredSettings, RevisionButtonsRestoreInOrder)
{
    const struct {
        const char* rev5;
        const char* rev6;
        bool expect5;
        bool expect6;
    } cases[] = {{"False", "True", false, true}, {"False", "False", false, false}, {"True", "False", true, false},
                 {"True", "True", false, true}};
    for (const auto& c : cases) {
        StationSettings s;
        // RbRev5 goes first, as in the stored order. With True for both, the one applied last
        // wins.
        ApplyStoredValue(s, "RbRev5_Checked", c.rev5);
        ApplyStoredValue(s, "RbRev6_Checked", c.rev6);
        EXPECT_EQ(s.RbRev5, c.expect5) << c.rev5 << c.rev6;
        EXPECT_EQ(s.RbRev6, c.expect6) << c.rev5 << c.rev6;
    }
}

// A port uses base, base + 1 and base + 2. FFFD is the last base that fits, since FFFD + 2 = FFFF;
// FFFE would need 10000. At the low end 3 is taken and 2 is refused. Blanks around the text are
// dropped, but a blank inside, a sign or a 0x prefix is refused.
TEST(LptAddress, AcceptsHexBasesThatLeaveAllThreeRegistersInTheIoSpace)
{
    const struct {
        const char* text;
        int base;  // -1: refused
    } cases[] = {{"378", 0x378}, {" 278 ", 0x278}, {"3bc", 0x3BC}, {"0378", 0x378}, {"3", 0x3},
                 {"FFFD", 0xFFFD}, {"0", -1}, {"2", -1}, {"FFFE", -1}, {"10000", -1}, {"", -1},
                 {"0x378", -1}, {"37 8", -1}, {"-378", -1}, {"xyz", -1}, {"FFFFFFFFF", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto base = ParseLptAddress(c.text);
        // An empty result is mapped to -1, which cannot be a base address, so accepted and refused
        // rows share one comparison.
        EXPECT_EQ(base ? *base : -1, c.base);
    }
}

using SetupTest = StationFixture;

TEST_F(SetupTest, NewAddressTakesEffectWhenTheDialogClosesWithoutRewritingTheStand)
{
    station.FormCreate();
    // Start-up writes the idle state to the port. Forgetting those accesses here makes the empty
    // list below speak only about closing the dialog.
    sim.stand.ClearAccesses();
    shell.onSetup = [](StationSettings& s) { s.EdLPT = "278"; };
    station.Execute(TActionId::ActSetup);
    EXPECT_EQ(shell.setupShows, 1);
    EXPECT_EQ(station.State().FLptBase, 0x278);
    EXPECT_TRUE(sim.stand.Accesses().empty());
    // The address is taken, not refused; the virtual stand at 378 reports it has no port.
    ASSERT_EQ(shell.messages.size(), 1u);
    // Comparing with the text built for 0x278 also checks that the box names the new address, not
    // the old one.
    EXPECT_EQ(shell.messages[0].text, LptPortMissing(0x278));
}

TEST_F(SetupTest, UnusableAddressIsRefusedAndThePreviousOneStays)
{
    station.FormCreate();
    // A usable 278 is set first. With the design address 378 still in place, keeping the previous
    // address and falling back to the design one would look the same.
    shell.onSetup = [](StationSettings& s) { s.EdLPT = "278"; };
    station.Execute(TActionId::ActSetup);
    sim.stand.ClearAccesses();
    // Three ways to be unusable: a hex number below 3, a word that is not hex, and an empty field.
    for (const char* bad : {"0", "hello", ""}) {
        SCOPED_TRACE(bad);
        // Cleared in each round so that exactly one box per refused address can be required.
        shell.messages.clear();
        shell.onSetup = [bad](StationSettings& s) { s.EdLPT = bad; };
        station.Execute(TActionId::ActSetup);
        EXPECT_EQ(station.State().FLptBase, 0x278);
        ASSERT_EQ(shell.messages.size(), 1u);
        EXPECT_EQ(shell.messages[0].caption, "Ошибка");
        EXPECT_EQ(shell.messages[0].icon, TMsgIcon::Error);
        EXPECT_NE(shell.messages[0].text.find("Используется адрес 278."), std::string::npos);
        // The field is put back too, so the settings agree with the address in use after a
        // refusal.
        EXPECT_EQ(shell.settings.EdLPT, "278");
    }
    EXPECT_TRUE(sim.stand.Accesses().empty());
}

}  // namespace
