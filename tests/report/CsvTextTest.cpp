// Splitting the journal's CSV text into records.
#include "report/CsvText.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

// Reads to the end without calling ResumeAfterFirstLine, so it suits texts in which every quote
// closes.
std::vector<CsvRecord> All(std::string_view text, char delimiter)
{
    LineReader lines(TextSource(text));
    CsvReader reader(lines, delimiter);
    std::vector<CsvRecord> records;
    for (CsvRecord record; reader.Next(record);)
        records.push_back(record);
    return records;
}

// One entry of lines belongs to one entry of records: the number, counted from 1, of the line on
// which that record starts.
struct SplitCase {
    const char* name;
    std::string_view text;
    char delimiter;
    std::vector<Fields> records;
    std::vector<std::size_t> lines;
};

// GoogleTest finds this overload by the argument type and shows a failed case by its name.
void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class CsvSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CsvSplit, GivesEachRecordItsFieldsAndItsFirstLine)
{
    const SplitCase& c = GetParam();
    const std::vector<CsvRecord> records = All(c.text, c.delimiter);
    // Has to stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].fields, c.records[i]) << "record " << i;
        EXPECT_EQ(records[i].line, c.lines[i]) << "record " << i;
        EXPECT_FALSE(records[i].unterminated);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvSplit,
    ::testing::Values(
        SplitCase{"CrLf", "a;b\r\nc;d\r\n", ';', {{"a", "b"}, {"c", "d"}}, {1, 2}},
        SplitCase{"LfAndCrAndNoLastEnd", "a;b\nc;d\re;f", ';', {{"a", "b"}, {"c", "d"}, {"e", "f"}}, {1, 2, 3}},
        SplitCase{"EmptyFields", ";;\r\n", ';', {{"", "", ""}}, {1}},
        SplitCase{"QuotedDelimiterAndBreak", "1;\"x; y\r\nz\";2\r\n3;4\r\n", ';', {{"1", "x; y\r\nz", "2"}, {"3", "4"}}, {1, 3}},
        SplitCase{"DoubledQuotes", "\"say \"\"hi\"\"\";b\r\n", ';', {{"say \"hi\"", "b"}}, {1}},
        SplitCase{"CommaFileKeepsSemicolons", "a;b,\"c,d\"\r\n", ',', {{"a;b", "c,d"}}, {1}},
        SplitCase{"QuoteInsideUnquotedFieldIsText", "ab\"c;d\r\n", ';', {{"ab\"c", "d"}}, {1}}),
    [](const ::testing::TestParamInfo<SplitCase>& c) { return std::string(c.param.name); });

TEST(CsvReader, AQuoteThatNeverClosesIsReportedAndCostsOnlyItsLine)
{
    LineReader lines(TextSource("a;\"b;c\r\nd;e\r\nf;g\r\n"));
    CsvReader reader(lines, ';');
    CsvRecord record;
    ASSERT_TRUE(reader.Next(record));
    EXPECT_TRUE(record.unterminated);
    reader.ResumeAfterFirstLine();
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.fields, (Fields{"d", "e"}));
    EXPECT_EQ(record.line, 2u);
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.fields, (Fields{"f", "g"}));
    EXPECT_FALSE(reader.Next(record));
}

TEST(CsvReader, GivingUpARecordOfSeveralLinesGoesOnAtItsSecondLine)
{
    // A stray quote that a later quote closes takes the next line into its record.
    LineReader lines(TextSource("\"x;1\r\n2;\"y\"\r\n"));
    CsvReader reader(lines, ';');
    CsvRecord record;
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.fields, (Fields{"x;1\r\n2;y\""}));
    reader.ResumeAfterFirstLine();
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.fields, (Fields{"2", "y"}));
    EXPECT_EQ(record.line, 2u);
}

// A line over kLongestLine is passed over, never held: what the reader keeps of it is
// nothing, however long it is. A quote that does not close within kLongestRecord costs
// only its line too.
TEST(CsvReader, ALineOverTheLimitIsPassedOverUnheldAndAStrayQuoteGivesUpWithinTheLimit)
{
    const std::string longLine(3 * kLongestLine, 'x');
    // Lines by number: 1 is a;b, 2 the long one, 3 c;d, 4 the stray quote, 5 the run of y, 6 f;g.
    const std::string text = "a;b\n" + longLine + "\r\nc;d\n\"e;\n" + std::string(kLongestLine, 'y') + "\nf;g\n";
    LineReader lines(TextSource(text));
    CsvReader reader(lines, ';');
    CsvRecord record;
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.fields, (Fields{"a", "b"}));
    // The long line still comes out as a record, with no fields but with its number, so a caller
    // can report it.
    ASSERT_TRUE(reader.Next(record));
    EXPECT_TRUE(record.tooLong);
    EXPECT_EQ(record.line, 2u);
    EXPECT_TRUE(record.fields.empty());
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.fields, (Fields{"c", "d"}));
    EXPECT_EQ(record.line, 3u);
    ASSERT_TRUE(reader.Next(record));  // the quote opened on line 4 is still open past the limit
    EXPECT_TRUE(record.unterminated);
    EXPECT_EQ(record.line, 4u);
    reader.ResumeAfterFirstLine();
    ASSERT_TRUE(reader.Next(record));  // line 5, read again on its own
    ASSERT_EQ(record.fields.size(), 1u);
    // The line is exactly kLongestLine long and is read whole, so the limit itself is allowed.
    EXPECT_EQ(record.fields[0].size(), kLongestLine);
    EXPECT_EQ(record.line, 5u);
    ASSERT_TRUE(reader.Next(record));
    EXPECT_EQ(record.fields, (Fields{"f", "g"}));
    EXPECT_FALSE(reader.Next(record));

    LineReader physical(TextSource(longLine));
    TextLine line;
    ASSERT_TRUE(physical.Next(line));
    EXPECT_TRUE(line.tooLong);
    // An equal capacity means that the string holds no buffer beyond that of a new empty one,
    // which a check for empty text would not show.
    EXPECT_EQ(line.text.capacity(), std::string().capacity());
    EXPECT_FALSE(physical.Next(line));
}

}  // namespace
