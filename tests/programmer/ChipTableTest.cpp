/*
 * Checks the chip description table that ChipTableText() supplies, and the functions that read it.
 * LoadChipTable parses the text into a TMemIniFile, SelectChip turns a chip type into a section
 * name and device code, and the Chip... functions look up sizes, pages, polling byte, signature
 * and fuse positions from there. The fixture loads the full table before each of its tests, while
 * the ChipTableLoading tests feed small texts to reach the error and fallback paths. Much of the
 * checking is about telling a missing key from a stored zero, since both read as 0.
 */
#include "programmer/ChipTable.h"

#include "platform/StationError.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Marks a key that the section must not contain. It differs from 0, which is a stored value: 89S53
// has SIZEE 0, while 17C65 has no SIZEF at all.
constexpr int Absent = -1;

// One expected section. The numbers are compared after parsing, so the notation used in the table
// does not matter here.
struct SectionValues {
    TChipType chip;
    const char* name;
    int type2, sizef, sizee, pages, busy;
    const char* sign; // nullptr: no SIGN key
};

// The values every section must carry, as the chip table is documented.
const SectionValues Documented[] = {
    {ct90S1200, "90S1200", 83, 1024, 64, 0, 0, "1E9001"},
    {ct90S2313, "90S2313", 87, 2048, 128, 0, 127, "1E9101"},
    {ct90S2323, "90S2323", 87, 2048, 128, 0, 255, "1E9102"},
    {ct90S2333, "90S2333", 87, 2048, 128, 0, 255, "1E9105"},
    {ct90S2343, "90S2343", 87, 2048, 128, 0, 255, "1E9103"},
    {ct90S4414, "90S4414", 87, 4096, 256, 0, 127, "1E9201"},
    {ct90S4433, "90S4433", 87, 4096, 256, 0, 255, "1E9203"},
    {ct90S4434, "90S4434", 87, 4096, 256, 0, 255, "1E9202"},
    {ct90S8515, "90S8515", 87, 8192, 512, 0, 127, "1E9301"},
    {ct90S8535, "90S8535", 87, 8192, 512, 0, 255, "1E9303"},
    {ctMEGA103, "MEGA103", 119, 131072, 4096, 255, 0, "1E9701"},
    {ctMEGA16, "MEGA16", 119, 16384, 512, 127, 0, "1E9403"},
    {ctMEGA161, "MEGA161", 119, 16384, 512, 127, 0, "1E9401"},
    {ctMEGA162, "MEGA162", 119, 16384, 512, 127, 0, "1E9404"},
    {ctMEGA163, "MEGA163", 119, 16384, 512, 127, 0, "1E9402"},
    {ctMEGA169, "MEGA169", 119, 16384, 512, 127, 0, "1E9405"},
    {ctMEGA128, "MEGA128", 119, 131072, 4096, 255, 0, "1E9702"},
    {ct90CAN128, "90CAN128", 119, 131072, 4096, 255, 0, "1E9781"},
    {ctMEGA32, "MEGA32", 119, 32768, 1024, 127, 0, "1E9502"},
    {ctMEGA323, "MEGA323", 119, 32768, 1024, 127, 0, "1E9501"},
    {ctMEGA48, "MEGA48", 119, 4098, 256, 63, 0, "1E9205"},
    {ctMEGA64, "MEGA64", 119, 65536, 2048, 255, 0, "1E9602"},
    {ctMEGA8, "MEGA8", 119, 8192, 512, 127, 0, "1E9307"},
    {ctMEGA88, "MEGA88", 119, 8192, 512, 63, 0, "1E930A"},
    {ctMEGA8515, "MEGA8515", 119, 8192, 512, 63, 0, "1E9306"},
    {ctMEGA8535, "MEGA8535", 119, 8192, 512, 63, 0, "1E9308"},
    {ctTINY12, "TINY12", 87, 1024, 64, 0, 255, "1E9005"},
    {ctTINY13, "TINY13", 119, 1024, 64, 15, 0, "1E9007"},
    {ctTINY15L, "TINY15L", 87, 1024, 64, 0, 255, "1E9006"},
    {ctTINY2313, "TINY2313", 119, 2048, 128, 31, 0, "1E910A"},
    {ctTINY26, "TINY26", 119, 2048, 128, 31, 0, "1E9109"},
    {ct89S8252, "89S8252", 25, 8192, 2048, 0, 255, nullptr},
    {ct89S53, "89S53", 25, 12288, 0, 0, 255, nullptr},
    {ct89S52, "89S52", 27, 8192, 0, 0, 255, "1E5206"},
    {ct89S51, "89S51", 27, 4096, 0, 0, 255, "1E5106"},
    {ct17C65, "17C65", Absent, Absent, 8192, 63, Absent, nullptr},
    {ct17C128, "17C128", Absent, Absent, 16384, 63, Absent, nullptr},
    {ct17C256, "17C256", Absent, Absent, 32768, 63, Absent, nullptr},
    {ct17C512, "17C512", Absent, Absent, 65536, 127, Absent, nullptr},
    {ct17C010, "17C010", Absent, Absent, 131072, 127, Absent, nullptr},
    {ct17C020, "17C020", Absent, Absent, 262144, 127, Absent, nullptr},
    {ct17C002, "17C002", Absent, Absent, 262144, 255, Absent, nullptr},
};

// Keys that are data only, never read by the programmer.
const std::set<std::string> DataKeys = {"Type",  "TypeId", "FEA",     "WIDE",    "CALYBR",  "TFL",     "TEE",
                                        "TFL3",  "TEE3",   "SIGN2",   "OEADDR",  "DCLKADDR"};
// These keys hold bit positions although no TFuseItem is named after them. They are kept apart
// from DataKeys so that they still go through the range and uniqueness checks.
const std::set<std::string> DataBitKeys = {"CLKOUT", "CKOUT", "CKDIV8", "BODLEV0", "BODLEV1", "BODLEV2",
                                           "M161C",  "DWEN",  "SPMEN",  "S8515C",  "S8535C"};
// These keys are covered value by value in EverySectionReadsAsDocumented, so the bit position
// check skips them.
const std::set<std::string> ReadKeys = {"TYPE2", "SIZEF", "SIZEE", "PAGES", "BUSY", "SIGN"};

class ChipTable : public testing::Test {
protected:
    void SetUp() override { LoadChipTable(table); }

    // Derives the section from the chip, so a test cannot pair a chip with another chip's section
    // by mistake.
    int FuseNum(TChipType chip, std::string_view key) const
    {
        return ChipFuseNum(table, chip, ChipSectionName(chip), key);
    }

    TMemIniFile table;
};

TEST_F(ChipTable, EverySectionReadsAsDocumented)
{
    // Documented has 42 rows for 42 different chips. With the count equal and each row found, the
    // table can hold no section beyond the documented ones.
    ASSERT_EQ(table.ReadSections().size(), 42u);
    for (const SectionValues& row : Documented) {
        SCOPED_TRACE(row.name);
        const TChipSelection chip = SelectChip(table, row.chip);
        EXPECT_EQ(chip.ChipType, row.chip);
        EXPECT_EQ(chip.Section, row.name);
        // A missing numeric key reads as 0, so Absent is mapped to 0 for the lookups. The
        // ValueExists checks further down make sure the key is really not there.
        EXPECT_EQ(chip.DeviceCode, row.type2 == Absent ? 0 : row.type2);
        EXPECT_EQ(ChipSizeFlash(table, chip.ChipType, chip.Section), row.sizef == Absent ? 0 : row.sizef);
        EXPECT_EQ(ChipSizeEEPROM(table, chip.ChipType, chip.Section), row.sizee);
        EXPECT_EQ(ChipPages(table, chip.ChipType, chip.Section), row.pages);
        EXPECT_EQ(ChipPollingByte(table, chip.Section), row.busy == Absent ? 0 : row.busy);
        // A section without SIGN yields the text "0" and not an empty string.
        EXPECT_EQ(ChipSignatureTemplate(table, chip.ChipType, chip.Section), row.sign ? row.sign : "0");
        // Separates missing from zero: MEGA16 stores BUSY=0 and 17C65 has no BUSY, yet
        // ChipPollingByte returns 0 for both.
        EXPECT_EQ(table.ValueExists(row.name, "TYPE2"), row.type2 != Absent);
        EXPECT_EQ(table.ValueExists(row.name, "SIZEF"), row.sizef != Absent);
        EXPECT_EQ(table.ValueExists(row.name, "BUSY"), row.busy != Absent);
        EXPECT_EQ(table.ValueExists(row.name, "SIGN"), row.sign != nullptr);
    }
}

// Compares the raw text of keys and values in the order of the section, so a moved key or a
// changed notation, such as 16 for 0x10, fails as well.
TEST_F(ChipTable, Mega16SectionIsCompleteInItsOrder)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Type", "64"},       {"TypeId", "56"},      {"TYPE2", "119"},     {"FEA", "5"},       {"SIZEF", "16384"},
        {"SIZEE", "512"},     {"BUSY", "0"},         {"WIDE", "16"},       {"PAGES", "127"},   {"CALYBR", "1"},
        {"TFL", "5"},         {"TEE", "9"},          {"TFL3", "5"},        {"TEE3", "9"},      {"CKSEL0", "0x0"},
        {"CKSEL1", "0x1"},    {"CKSEL2", "0x2"},     {"CKSEL3", "0x3"},    {"SUT0", "0x4"},    {"SUT1", "0x5"},
        {"BODEN", "0x6"},     {"BODLEV", "0x7"},     {"BOOTRS", "0x10"},   {"BOOTSZ0", "0x11"}, {"BOOTSZ1", "0x12"},
        {"EESAVE", "0x13"},   {"CKOPT", "0x14"},     {"JTAGEN", "0x16"},   {"OCDEN", "0x17"},  {"SIGN", "1E9403"},
        {"BLB12", "0x35"},    {"BLB11", "0x34"},     {"BLB02", "0x33"},    {"BLB01", "0x32"},  {"LB2", "0x31"},
        {"LB1", "0x30"},
    };
    std::vector<std::pair<std::string, std::string>> actual;
    // The "?" fallback matches no expected value, so a key that cannot be read back shows up in
    // the comparison.
    for (const std::string& key : table.ReadSection("MEGA16")) actual.emplace_back(key, table.ReadString("MEGA16", key, "?"));
    EXPECT_EQ(actual, expected);
}

TEST_F(ChipTable, Mega16BitPositionsByMember)
{
    // Has one entry for each of the 28 fuse items. Items that MEGA16 lacks are expected as 0, the
    // same number as the genuine position of CKSEL0.
    const std::pair<TFuseItem, int> expected[] = {
        {fFSTRT, 0},     {fBLB12, 0x35},   {fBLB11, 0x34}, {fBLB02, 0x33},   {fBLB01, 0x32},   {fLB2, 0x31},
        {fLB1, 0x30},    {fRCEN, 0},       {fCKSEL0, 0x0}, {fCKSEL1, 0x1},   {fCKSEL2, 0x2},   {fCKSEL3, 0x3},
        {fSUT0, 0x4},    {fSUT1, 0x5},     {fBODEN, 0x6},  {fBODLEV, 0x7},   {fBOOTRS, 0x10},  {fBOOTSZ0, 0x11},
        {fBOOTSZ1, 0x12}, {fCKOPT, 0x14},  {fJTAGEN, 0x16}, {fOCDEN, 0x17},  {fWDTON, 0},      {fM103C, 0},
        {fRSTDIS, 0},    {fSPIEN, 0},      {fPLLCK, 0},    {fEESAVE, 0x13},
    };
    for (const auto& [item, position] : expected)
        EXPECT_EQ(FuseNum(ctMEGA16, FuseItemName(item)), position) << FuseItemName(item);
    // Position 0 alone does not tell whether a chip has a fuse. Code that needs to know must ask
    // ValueExists, as here for WDTON.
    EXPECT_FALSE(table.ValueExists("MEGA16", "WDTON"));
}

// Positions belong to the chip, not to the fuse name: LB1 is 0x7 on 90S2323 but 0x30 on MEGA16,
// and BODEN is 0x10 on TINY26 but 0x6 on MEGA16. FSTRT of 90S2323 is a real key at position 0,
// hence the extra existence check.
TEST_F(ChipTable, TelltaleBitPositionsOfOtherChips)
{
    EXPECT_TRUE(table.ValueExists("90S2323", "FSTRT"));
    EXPECT_EQ(FuseNum(ct90S2323, "FSTRT"), 0);
    EXPECT_EQ(FuseNum(ct90S2323, "LB2"), 0x6);
    EXPECT_EQ(FuseNum(ct90S2323, "LB1"), 0x7);
    EXPECT_EQ(FuseNum(ctMEGA128, "WDTON"), 0x20);
    EXPECT_EQ(FuseNum(ctMEGA128, "M103C"), 0x21);
    EXPECT_EQ(FuseNum(ctTINY26, "PLLCK"), 0x7);
    EXPECT_EQ(FuseNum(ctTINY26, "BODEN"), 0x10);
}

TEST_F(ChipTable, EveryKeyIsKnownAndBitPositionsAreValidAndDistinct)
{
    std::set<std::string> memberKeys;
    // Collects the key name of each fuse item, so a key added to the table without a matching item
    // or an entry in the sets above is reported as unknown.
    for (int i = 0; i < FuseItemCount; ++i) memberKeys.insert(std::string(FuseItemName(static_cast<TFuseItem>(i))));

    for (const std::string& section : table.ReadSections()) {
        SCOPED_TRACE(section);
        std::set<int> positions;
        for (const std::string& key : table.ReadSection(section)) {
            if (DataKeys.count(key) || ReadKeys.count(key)) continue;
            const bool member = memberKeys.count(key) != 0;
            EXPECT_TRUE(member || DataBitKeys.count(key)) << "unknown key " << key;
            // The fallback -1 lies outside the valid range, so a value that is not a number fails
            // the next check instead of passing as position 0.
            const int position = table.ReadInteger(section, key, -1);
            // The high hex digit of a position must be 0 to 3 and the low one 0 to 7. 0x35 passes,
            // as 53 / 16 = 3 and 53 % 16 = 5; 0x08 fails because its low digit is 8.
            EXPECT_TRUE(position >= 0 && position / 16 <= 3 && position % 16 <= 7) << key << "=" << position;
            // insert() reports false when the position is already taken in this section; two fuses
            // would then share one bit.
            EXPECT_TRUE(positions.insert(position).second) << key << " shares position " << position;
        }
        // After the skipped keys nothing may remain in these two families: their sections list no
        // fuse or lock bits.
        if (section.starts_with("89S") || section.starts_with("17C")) {
            EXPECT_TRUE(positions.empty());
        }
    }
}

TEST_F(ChipTable, TabAlignedValueReadsAsANumber)
{
    // Confirms first that the text really contains a value with a leading tab; without one, the
    // read below would not exercise the trimming.
    EXPECT_NE(ChipTableText().find("SIZEF=\t32768"), std::string_view::npos);
    EXPECT_EQ(ChipSizeFlash(table, ctMEGA32, "MEGA32"), 32768);
}

TEST_F(ChipTable, TextIsAsciiWithCrLfLineEnds)
{
    const std::string_view text = ChipTableText();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and a byte of 0x80 or more would then be negative and pass the
        // comparison.
        const auto c = static_cast<unsigned char>(text[i]);
        ASSERT_LT(c, 0x80) << "at " << i;
        if (c == '\n') {
            // Together with the CR check below this demands strict pairs. The bounds tests come
            // first, so neither end of the text is overrun.
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }
}

TEST_F(ChipTable, UnknownChipHasNoSectionAndZeroValues)
{
    const TChipSelection chip = SelectChip(table, ctUnknown);
    EXPECT_EQ(chip.ChipType, ctUnknown);
    EXPECT_EQ(chip.Section, "");
    EXPECT_EQ(chip.DeviceCode, 0);
    // The name lookup gives a display text for the unknown chip, while the selection holds an
    // empty section. Only the latter is meant for reading the table.
    EXPECT_EQ(ChipSectionName(ctUnknown), "Неизвестно");
    // The chip type decides, whatever section a caller still holds.
    EXPECT_EQ(ChipSizeFlash(table, ctUnknown, "MEGA16"), 0);
    EXPECT_EQ(ChipSizeEEPROM(table, ctUnknown, "MEGA16"), 0);
    EXPECT_EQ(ChipPages(table, ctUnknown, "MEGA16"), 0);
    EXPECT_EQ(ChipFuseNum(table, ctUnknown, "MEGA16", "LB1"), 0);
    // For the unknown chip the template is empty, in contrast to the "0" of a known chip without a
    // SIGN key.
    EXPECT_EQ(ChipSignatureTemplate(table, ctUnknown, "MEGA16"), "");
    // ChipPollingByte takes no chip type, so here the empty section is what leads to 0.
    EXPECT_EQ(ChipPollingByte(table, ""), 0);
}

TEST_F(ChipTable, ValueOutsideTheEnumerationSelectsUnknown)
{
    // 43 is one past the last chip, ct17C002 = 42.
    const TChipSelection chip = SelectChip(table, static_cast<TChipType>(43));
    EXPECT_EQ(chip.ChipType, ctUnknown);
    EXPECT_EQ(chip.Section, "");
}

TEST(ChipTableLoading, EmptyTextMeansTheDescriptionsAreMissing)
{
    TMemIniFile table;
    // Fills the table first, so that the last check can show that a failed load leaves the earlier
    // content in place.
    LoadChipTable(table, "[MEGA16]\r\nTYPE2=119\r\n");
    try {
        LoadChipTable(table, "");
        // Reached only when the load above did not throw.
        FAIL() << "no error raised";
    } catch (const StationError& e) {
        EXPECT_STREQ(e.what(), "Отсутствует описание типов");
    }
    EXPECT_TRUE(table.SectionExists("MEGA16"));
}

// The chip type itself is valid here; it is the missing section that turns the selection into
// ctUnknown, so callers must use the returned ChipType and not the one they passed in.
TEST(ChipTableLoading, ChipWithoutSectionBecomesUnknown)
{
    TMemIniFile table;
    LoadChipTable(table, "[MEGA8]\r\nTYPE2=119\r\n");
    const TChipSelection chip = SelectChip(table, ctMEGA16);
    EXPECT_EQ(chip.ChipType, ctUnknown);
    EXPECT_EQ(chip.Section, "");
    EXPECT_EQ(chip.DeviceCode, 0);
}

TEST(ChipTableLoading, DeviceCodeIsTheLowByteOfType2AndDefaultsToZero)
{
    TMemIniFile table;
    // Values wider than a byte are cut to the low one: 0x1F7 becomes 0xF7 and 0x17F becomes 0x7F.
    // An unreadable TYPE2 gives device code 0 but keeps the chip selected, since its section
    // exists.
    LoadChipTable(table, "[MEGA16]\r\nTYPE2=0x1F7\r\n[MEGA8]\r\nTYPE2=junk\r\nBUSY=0x17F\r\n");
    EXPECT_EQ(SelectChip(table, ctMEGA16).DeviceCode, 0xF7);
    const TChipSelection mega8 = SelectChip(table, ctMEGA8);
    EXPECT_EQ(mega8.ChipType, ctMEGA8);
    EXPECT_EQ(mega8.DeviceCode, 0);
    EXPECT_EQ(ChipPollingByte(table, mega8.Section), 0x7F);
}

} // namespace
