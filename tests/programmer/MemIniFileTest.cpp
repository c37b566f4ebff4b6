/*
 * Checks how TMemIniFile turns INI text into sections, names and values. Each test loads an object
 * of its own through SetText or SetStrings and then queries it, so no state passes between tests.
 * The parsing rules come first: trimming, comments, line ends, defaults and repeated names. A
 * parameterized suite then runs ReadInteger over numbers at and beyond the edges of int.
 */
#include "programmer/MemIniFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(MemIniFile, TrimsSkipsCommentsAndIgnoresLinesOutsideSections)
{
    TMemIniFile ini;
    // The value of B is followed by a space and the control character 0x01, and trimming has to
    // take both away, or ReadInteger would not see a plain 2.
    ini.SetText("stray=before any section\r\n"
                "  \t[ First ]  \r\n"
                "; comment\r\n"
                "   ; indented=comment\r\n"
                "\r\n"
                "\t\r\n"
                "A=1\r\n"
                "  B \t=\t 2 \x01\r\n"
                "C = spaced value = with equals \r\n"
                "no equals sign here\r\n"
                "[Second]\r\n"
                "A=second\r\n");

    EXPECT_EQ(ini.ReadSections(), (Names{"First", "Second"}));
    // The indented comment holds an equals sign and still gives no name, so the comment test has
    // to look past leading blanks. The line without an equals sign gives no name either.
    EXPECT_EQ(ini.ReadSection("First"), (Names{"A", "B", "C"}));
    EXPECT_EQ(ini.ReadString("First", "B", "?"), "2");
    EXPECT_EQ(ini.ReadInteger("First", "B", -1), 2);
    EXPECT_EQ(ini.ReadString("First", "C", "?"), "spaced value = with equals");
    EXPECT_EQ(ini.ReadString("Second", "A", "?"), "second");
    EXPECT_FALSE(ini.ValueExists("First", "stray"));
}

TEST(MemIniFile, SplitsLinesAtCrLfCrOrLf)
{
    TMemIniFile ini;
    ini.SetText("[S]\r\nA=1\rB=2\nC=3\r\n\r\nD=4");
    EXPECT_EQ(ini.ReadSection("S"), (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(ini.ReadInteger("S", "D", 0), 4);
}

TEST(MemIniFile, MissingSectionOrKeyGivesTheDefault)
{
    TMemIniFile ini;
    ini.SetText("[S]\nA=1\n");
    EXPECT_EQ(ini.ReadString("S", "B", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("T", "A", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("S", "B", 42), 42);
    EXPECT_EQ(ini.ReadInteger("T", "A", 42), 42);
    EXPECT_FALSE(ini.SectionExists("T"));
    EXPECT_TRUE(ini.SectionExists("S"));
}

TEST(MemIniFile, NamesIgnoreCaseAndTheFirstOccurrenceCounts)
{
    TMemIniFile ini;
    // The second [SEC] is dropped whole, not merged into the first: Other appears only there and
    // must not be found.
    ini.SetText("[Sec]\nKey=1\nKEY=2\n[SEC]\nKey=3\nOther=4\n");
    EXPECT_EQ(ini.ReadSections(), Names{"Sec"});
    EXPECT_TRUE(ini.SectionExists("sEc"));
    EXPECT_EQ(ini.ReadInteger("sec", "key", 0), 1);
    EXPECT_FALSE(ini.ValueExists("Sec", "Other"));
}

TEST(MemIniFile, NewTextReplacesTheWholeContent)
{
    TMemIniFile ini;
    ini.SetText("[Old]\nA=1\n");
    ini.SetStrings({"[New]", "B=2"});
    EXPECT_EQ(ini.ReadSections(), Names{"New"});
    ini.SetText("");
    EXPECT_TRUE(ini.ReadSections().empty());
}

struct IntegerCase {
    const char* value;
    int expected;
};

// Differs from every number the cases expect, so a fallback cannot pass for a parsed value.
constexpr int Default = -99;

class MemIniFileInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(MemIniFileInteger, ReadsDecimalOrHexElseDefault)
{
    TMemIniFile ini;
    ini.SetText(std::string("[S]\nK=") + GetParam().value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", Default), GetParam().expected) << "value \"" << GetParam().value << "\"";
}

// The limits are exact: 2147483648 is INT_MAX + 1 and gives the default instead of wrapping to a
// negative number, and 0x100000000 must not be cut down to 0. 1E9403 has no 0x prefix, so its hex
// digits do not count.
INSTANTIATE_TEST_SUITE_P(
    Values, MemIniFileInteger,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"16384", 16384}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
                    IntegerCase{"0x13", 0x13}, IntegerCase{"0X1f", 0x1F}, IntegerCase{"0x0", 0},
                    IntegerCase{"\t32768", 32768}, IntegerCase{"0x", Default}, IntegerCase{"0xG", Default},
                    IntegerCase{"0x-5", Default}, IntegerCase{"12a", Default}, IntegerCase{"1E9403", Default},
                    IntegerCase{"", Default}, IntegerCase{"0x7FFFFFFF", INT_MAX},
                    IntegerCase{"-2147483648", INT_MIN}, IntegerCase{"2147483648", Default},
                    IntegerCase{"0x100000000", Default}, IntegerCase{"+-1", Default}));

} // namespace
