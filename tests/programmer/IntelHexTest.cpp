/*
 * Tests the conversion between memory images and Intel HEX text in both directions. BinToHex
 * appends records of up to 16 bytes to a list of lines, adds a segment record each time the
 * address reaches a 64 KiB boundary, and closes with the end record. HexToBin blanks the image to
 * 0xFF, stores the records and returns one past the highest address written; a second overload
 * without an image only checks. Faults in the text raise a message with the zero-based line index
 * where one applies, while a length larger than the buffer is a caller error and throws
 * std::invalid_argument.
 */
#include "programmer/IntelHex.h"

#include "platform/StationError.h"
#include "tests/support/StationErrorText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// The i / 256 term makes neighbouring 256-byte blocks differ, since i * 7 alone repeats after 256
// bytes: image[0] is 0 and image[256] is 1.
Bytes Pattern(std::size_t size)
{
    Bytes image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
    return image;
}

// ---------------------------------------------------------------- BinToHex

TEST(BinToHex, EmptyImageGivesOnlyTheEndRecord)
{
    Lines lines;
    BinToHex(lines, {}, 0);
    EXPECT_EQ(lines, Lines{":00000001FF"});
}

TEST(BinToHex, ThreeBytesGiveOneRecordWithChecksum)
{
    const Bytes image{0x0C, 0x94, 0x2A};
    Lines lines;
    BinToHex(lines, image, 3);
    // The checksum brings the byte sum of the record to zero modulo 256: 03 + 0C + 94 + 2A = CD,
    // and 0x100 - 0xCD = 0x33.
    EXPECT_EQ(lines, (Lines{":030000000C942A33", ":00000001FF"}));
}

TEST(BinToHex, AppendsToWhatTheListHolds)
{
    const Bytes image{0xAB};
    Lines lines{"kept"};
    BinToHex(lines, image, 1);
    EXPECT_EQ(lines, (Lines{"kept", ":01000000AB54", ":00000001FF"}));
}

TEST(BinToHex, WritesOnlyTheGivenLengthOfALongerBuffer)
{
    const Bytes image{0x01, 0x02, 0x03, 0x04};
    Lines lines;
    BinToHex(lines, image, 2);
    EXPECT_EQ(lines, (Lines{":020000000102FB", ":00000001FF"}));
}

TEST(BinToHex, FlashImageOfMega16GivesSixteenByteRecordsIncludingBlankRuns)
{
    const Bytes image(16384, 0xFF);
    Lines lines;
    BinToHex(lines, image, 16384);
    // 16384 / 16 = 1024 data records plus the end record. Runs of 0xFF are written out like other
    // data, and the last record starts at 1023 * 16 = 0x3FF0.
    ASSERT_EQ(lines.size(), 1025u);
    EXPECT_EQ(lines.front(), ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00");
    EXPECT_EQ(lines[1023], ":103FF000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD1");
    EXPECT_EQ(lines.back(), ":00000001FF");
}

TEST(BinToHex, ShortLastRecord)
{
    const Bytes image(20, 0x00);
    Lines lines;
    BinToHex(lines, image, 20);
    EXPECT_EQ(lines, (Lines{":1000000000000000000000000000000000000000F0",
                            ":0400100000000000EC", ":00000001FF"}));
}

// The segment record is written as soon as the address reaches 64 KiB, even when no data follows.
// Its value 0x1000 stands for 0x1000 * 16 = 0x10000.
TEST(BinToHex, ImageEndingAtSixtyFourKiBStillGetsItsSegmentRecord)
{
    const Bytes image(65536, 0x00);
    Lines lines;
    BinToHex(lines, image, 65536);
    ASSERT_EQ(lines.size(), 4096u + 2u);
    EXPECT_EQ(lines[4095], ":10FFF0000000000000000000000000000000000001");
    EXPECT_EQ(lines[4096], ":020000021000EC");
    EXPECT_EQ(lines[4097], ":00000001FF");
}

TEST(BinToHex, AddressesRestartAfterEachSegmentRecord)
{
    const Bytes image(131072 + 4, 0x00);
    Lines lines;
    BinToHex(lines, image, static_cast<int>(image.size()));
    // 8192 full records, two segment records, the short record for the last 4 bytes and the end
    // record.
    ASSERT_EQ(lines.size(), 8192u + 2u + 2u);
    EXPECT_EQ(lines[4096], ":020000021000EC");
    // Nine characters cover the colon, count, address and type; the address is back at 0000.
    EXPECT_EQ(lines[4097].substr(0, 9), ":10000000");
    EXPECT_EQ(lines[8193], ":020000022000DC");
    EXPECT_EQ(lines[8194], ":0400000000000000FC");
    EXPECT_EQ(lines[8195], ":00000001FF");
}

TEST(BinToHex, RefusesLengthsBeyondTheBuffer)
{
    const Bytes image(8, 0x00);
    Lines lines;
    EXPECT_THROW(BinToHex(lines, image, 9), std::invalid_argument);
    // The length is checked before any output, so the list stays untouched.
    EXPECT_TRUE(lines.empty());
}

// An image of this size would need a segment record for 0x100000, whose value 0x10000 does not fit
// into four hex digits.
TEST(BinToHex, RefusesImagesSegmentRecordsCannotReach)
{
    const Bytes image(0x100000, 0x00);
    Lines lines;
    EXPECT_THROW(BinToHex(lines, image, 0x100000), std::invalid_argument);
}

// ---------------------------------------------------------------- HexToBin

TEST(HexToBin, RoundTripAcrossSegmentBoundaries)
{
    // 140000 bytes cross both 65536 and 131072, so the text holds two segment records that the
    // reader has to follow.
    const Bytes original = Pattern(140000);
    Lines lines;
    BinToHex(lines, original, static_cast<int>(original.size()));

    Bytes image(original.size(), 0x00);
    EXPECT_EQ(HexToBin(lines, image, static_cast<int>(image.size())), 140000);
    EXPECT_EQ(image, original);
}

TEST(HexToBin, UncoveredPositionsAreBlankAndResultIsOnePastHighestWritten)
{
    // Starts with zeros so that the 0xFF in the uncovered positions must come from HexToBin.
    Bytes image(32, 0x00);
    const int highest = HexToBin({":020010001234A8", ":00000001FF"}, image, 32);
    EXPECT_EQ(highest, 0x12);
    for (std::size_t i = 0; i < image.size(); ++i) {
        const std::uint8_t expected = i == 0x10 ? 0x12 : i == 0x11 ? 0x34 : 0xFF;
        EXPECT_EQ(image[i], expected) << "position " << i;
    }
}

TEST(HexToBin, NoDataRecordGivesZeroAndABlankImage)
{
    Bytes image(4, 0x00);
    EXPECT_EQ(HexToBin({":00000001FF"}, image, 4), 0);
    EXPECT_EQ(image, Bytes(4, 0xFF));
}

TEST(HexToBin, ReadsLowerCaseDigits)
{
    Bytes image(3);
    EXPECT_EQ(HexToBin({":030000000c942a33", ":00000001ff"}, image, 3), 3);
    EXPECT_EQ(image, (Bytes{0x0C, 0x94, 0x2A}));
}

TEST(HexToBin, SegmentRecordMovesDataPastSixtyFourKiB)
{
    Bytes image(65537, 0x00);
    // Segment 0x1000 moves address 0 to 65536, so the one data byte needs a length of 65537.
    EXPECT_EQ(HexToBin({":020000021000EC", ":0100000055AA", ":00000001FF"}, image, 65537), 65537);
    EXPECT_EQ(image[65536], 0x55);
    EXPECT_EQ(image[0], 0xFF);
}

TEST(HexToBin, LastRecordInsideMega16FlashIsAccepted)
{
    Bytes image(16384);
    // 0x3FF0 + 16 equals the length exactly; the bound applies to the end of the record, which may
    // touch it.
    EXPECT_EQ(HexToBin({":103FF00000000000000000000000000000000000C1", ":00000001FF"}, image, 16384), 16384);
}

TEST(HexToBin, LinesAfterTheEndRecordAreNeverRead)
{
    Bytes image(3);
    EXPECT_EQ(HexToBin({":030000000C942A33", ":00000001FF", "garbage", ":0400000300003800C1"}, image, 3), 3);
}

TEST(HexToBin, ImageKeepsWhatWasStoredBeforeAnError)
{
    Bytes image(8, 0x00);
    // Only the second record is wrong, its checksum being 34 instead of 33. The first is already
    // stored by then, so after an error the image is partly filled and must not be taken as
    // complete.
    EXPECT_EQ(ErrorText([&] { HexToBin({":030000000C942A33", ":030000000C942A34"}, image, 8); }),
              "Ошибка контрольной суммы, строка 1");
    EXPECT_EQ(image, (Bytes{0x0C, 0x94, 0x2A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(HexToBin, NeverTouchesTheBufferBeyondLength)
{
    Bytes image(32, 0x00);
    // The record starts at 0x10, the first position past the length, though still inside the
    // vector. Both the blanking and the storing have to respect the length and not the buffer
    // size.
    EXPECT_EQ(ErrorText([&] { HexToBin({":1000100000000000000000000000000000000000E0", ":00000001FF"}, image, 16); }),
              "Выход адреса за границу, строка 0");
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 16), Bytes(16, 0xFF));
    EXPECT_EQ(Bytes(image.begin() + 16, image.end()), Bytes(16, 0x00));
}

// The precondition is tested before the image is blanked, so the old content survives.
TEST(HexToBin, RefusesLengthsBeyondTheBufferWithoutTouchingIt)
{
    Bytes image(4, 0x00);
    EXPECT_THROW(HexToBin({":00000001FF"}, image, 5), std::invalid_argument);
    EXPECT_EQ(image, Bytes(4, 0x00));
}

// The overload without an image applies the same bound: the data ends at 0x12, so length 0x12
// passes and 0x11 fails.
TEST(HexToBin, CheckOnlyFindsTheSameFaultsAndHighest)
{
    EXPECT_EQ(HexToBin({":020010001234A8", ":00000001FF"}, 0x12), 0x12);
    EXPECT_EQ(ErrorText([] { HexToBin({":020010001234A8", ":00000001FF"}, 0x11); }),
              "Выход адреса за границу, строка 0");
}

TEST(HexToBin, LineIndexIsWrittenInDecimal)
{
    // Twelve good lines take indices 0 to 11, which puts the bad one at 12. They all write the
    // same address, so overlapping records are accepted.
    Lines lines(12, ":030000000C942A33");
    lines.push_back(":0400000300003800C1");
    EXPECT_EQ(ErrorText([&] { HexToBin(lines, 3); }), "Ошибка в формате файла, строка 12");
}

struct FaultCase {
    const char* name;
    Lines lines;
    int length;
    const char* message;
};

class HexToBinFault : public testing::TestWithParam<FaultCase> {};

// Runs each faulty text through both overloads, which must agree on the message.
TEST_P(HexToBinFault, RaisesTheOperatorText)
{
    const FaultCase& c = GetParam();
    Bytes image(static_cast<std::size_t>(c.length));
    EXPECT_EQ(ErrorText([&] { HexToBin(c.lines, image, c.length); }), c.message);
    EXPECT_EQ(ErrorText([&] { HexToBin(c.lines, c.length); }), c.message) << "check-only";
}

// The number in the text is the zero-based index into the list, so the first line is reported as
// 0.
const char* const Format0 = "Ошибка в формате файла, строка 0";
const char* const Format1 = "Ошибка в формате файла, строка 1";

// The Type03 to Type05 and segment rows carry correct checksums, so the record type or its byte
// count is the only reason to fail. The segment rows use a length of 0x200000 to keep the address
// bound out of play. BeyondMega16Flash adds a record at 0x4000, the first address past 16384
// bytes. A text without an end record is reported with no line index.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexToBinFault,
    testing::Values(
        FaultCase{"BlankFirstLine", {"", ":00000001FF"}, 16, Format0},
        FaultCase{"MissingColon", {"030000000C942A33", ":00000001FF"}, 16, Format0},
        FaultCase{"HeaderCutShort", {":0300", ":00000001FF"}, 16, Format0},
        FaultCase{"Type03", {":030000000C942A33", ":0400000300003800C1"}, 16, Format1},
        FaultCase{"Type04", {":030000000C942A33", ":020000040000FA"}, 16, Format1},
        FaultCase{"Type05", {":030000000C942A33", ":04000005000000CD2A"}, 16, Format1},
        FaultCase{"DataCutShort", {":030000000C94", ":00000001FF"}, 16, Format0},
        FaultCase{"NonHexInData", {":030000000C9G2A33", ":00000001FF"}, 16, Format0},
        FaultCase{"HalfADataByte", {":030000000C942G33", ":00000001FF"}, 16, Format0},
        FaultCase{"MissingChecksum", {":030000000C942A", ":00000001FF"}, 16, Format0},
        FaultCase{"SegmentWithOneByte", {":0100000210ED", ":00000001FF"}, 0x200000, Format0},
        FaultCase{"SegmentWithFourBytes", {":0400000210000000EA", ":00000001FF"}, 0x200000, Format0},
        FaultCase{"ChecksumOffByOne", {":030000000C942A33", ":030000000C942A34"}, 16, "Ошибка контрольной суммы, строка 1"},
        FaultCase{"BeyondMega16Flash",
                  {":103FF00000000000000000000000000000000000C1", ":1040000000000000000000000000000000000000B0"},
                  16384, "Выход адреса за границу, строка 1"},
        FaultCase{"LastByteOneTooFar", {":030000000C942A33", ":00000001FF"}, 2, "Выход адреса за границу, строка 0"},
        FaultCase{"SegmentPushesDataOut", {":020000021000EC", ":0100000055AA", ":00000001FF"}, 65536,
                  "Выход адреса за границу, строка 1"},
        FaultCase{"NoEndRecord", {":030000000C942A33"}, 16, "Преждевременный конец файла"},
        FaultCase{"NoLinesAtAll", {}, 16, "Преждевременный конец файла"}),
    [](const testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

} // namespace
