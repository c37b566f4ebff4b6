/*
 * Converts between a flat memory image and Intel HEX lines. BinToHex cuts the image into data
 * records and inserts a segment record whenever the 16-bit record address starts over. Both
 * HexToBin overloads run ConvertHex, one storing bytes and one only checking. Parsing keeps a
 * segment base, adds each record's address to it, and checks a record's bytes, range and checksum
 * before storing any of it.
 */
#include "programmer/IntelHex.h"

#include "platform/StationError.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

constexpr std::int64_t SegmentSpan = 0x10000;
constexpr int MaxRecordBytes = 16;
constexpr std::size_t DataStart = 9; // ':' + count(2) + address(4) + type(2)

constexpr std::uint8_t RecordData = 0x00;
constexpr std::uint8_t RecordEnd = 0x01;
constexpr std::uint8_t RecordSegment = 0x02;

void AppendHexByte(std::string& out, std::uint8_t value)
{
    constexpr char digits[] = "0123456789ABCDEF";
    out += digits[value >> 4];
    out += digits[value & 0x0F];
}

// The checksum makes all bytes of the record add up to 0 modulo 256: address 0x0010 with data 0A
// 05 sums to 0x21, so the line is :020010000A05DF. The count field is one byte, so data may hold
// at most 255 bytes.
std::string MakeRecord(std::uint16_t address, std::uint8_t type, std::span<const std::uint8_t> data)
{
    std::string line = ":";
    const auto count = static_cast<std::uint8_t>(data.size());
    const auto high = static_cast<std::uint8_t>(address >> 8);
    const auto low = static_cast<std::uint8_t>(address & 0xFF);
    unsigned sum = count + high + low + type;
    AppendHexByte(line, count);
    AppendHexByte(line, high);
    AppendHexByte(line, low);
    AppendHexByte(line, type);
    for (std::uint8_t byte : data) {
        AppendHexByte(line, byte);
        sum += byte;
    }
    AppendHexByte(line, static_cast<std::uint8_t>(-sum & 0xFF));
    return line;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

[[noreturn]] void FailAt(const char* text, std::size_t lineIndex)
{
    throw StationError(text + std::to_string(lineIndex));
}

[[noreturn]] void FormatError(std::size_t lineIndex)
{
    FailAt("Ошибка в формате файла, строка ", lineIndex);
}

// Reads 1..maxDigits hex digits from pos on, advancing pos; nullopt when none stands there.
std::optional<unsigned> ReadHexField(const std::string& line, std::size_t& pos, int maxDigits)
{
    unsigned value = 0;
    int taken = 0;
    while (taken < maxDigits && pos < line.size()) {
        const int digit = HexDigitValue(line[pos]);
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
        ++pos;
        ++taken;
    }
    if (taken == 0) return std::nullopt;
    return value;
}

// A byte at a fixed position: both characters must be hex digits.
std::optional<std::uint8_t> ReadByteAt(const std::string& line, std::size_t pos)
{
    if (pos + 1 >= line.size()) return std::nullopt;
    const int high = HexDigitValue(line[pos]);
    const int low = HexDigitValue(line[pos + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<std::uint8_t>(high * 16 + low);
}

struct RecordHeader {
    unsigned Count;
    unsigned Address;
    unsigned Type;
};

// A count or address cut short by a non-digit fails on the next field, which finds no digit at
// that spot.
RecordHeader ReadHeader(const std::string& line, std::size_t lineIndex)
{
    if (line.empty() || line[0] != ':') FormatError(lineIndex);
    std::size_t pos = 1;
    const auto count = ReadHexField(line, pos, 2);
    if (!count) FormatError(lineIndex);
    const auto address = ReadHexField(line, pos, 4);
    if (!address) FormatError(lineIndex);
    const auto type = ReadHexField(line, pos, 2);
    if (!type || *type > RecordSegment) FormatError(lineIndex);
    return {*count, *address, *type};
}

int ConvertHex(const std::vector<std::string>& lines, std::optional<std::span<std::uint8_t>> image, int length)
{
    if (image) {
        // Checked before the fill below, so a length that is too large leaves the image as it was.
        if (length > static_cast<std::int64_t>(image->size()))
            throw std::invalid_argument("HexToBin: length exceeds the image buffer");
        if (length > 0) std::fill_n(image->begin(), length, std::uint8_t{0xFF});
    }

    std::int64_t base = 0;
    std::int64_t highest = 0;
    std::vector<std::uint8_t> data;
    // The loop ends only at an end record or by an exception. Lines after the end record are not
    // looked at, and an empty line before it is a format error.
    for (std::size_t i = 0;; ++i) {
        if (i >= lines.size()) throw StationError("Преждевременный конец файла");
        const std::string& line = lines[i];
        const RecordHeader header = ReadHeader(line, i);

        data.clear();
        unsigned sum = header.Count + (header.Address >> 8) + (header.Address & 0xFF) + header.Type;
        for (unsigned k = 0; k < header.Count; ++k) {
            // Data sits at fixed columns: byte k takes characters 9 + 2k and 10 + 2k, and the
            // checksum follows the last one.
            const auto byte = ReadByteAt(line, DataStart + 2 * k);
            if (!byte) FormatError(i);
            // With a length of 512, a byte for position 511 passes and one for 512 fails. The test
            // also runs when nothing is stored, so both overloads refuse the same files.
            if (base + header.Address + k > static_cast<std::int64_t>(length) - 1)
                FailAt("Выход адреса за границу, строка ", i);
            data.push_back(*byte);
            sum += *byte;
        }
        const auto checksum = ReadByteAt(line, DataStart + 2 * header.Count);
        if (!checksum) FormatError(i);
        if (*checksum != static_cast<std::uint8_t>(-sum & 0xFF)) FailAt("Ошибка контрольной суммы, строка ", i);

        // The checksum has matched by now, so a line that fails it stores none of its bytes, while
        // earlier records stay in the image.
        switch (header.Type) {
        case RecordData:
            for (std::size_t k = 0; k < data.size(); ++k) {
                const std::int64_t at = base + header.Address + static_cast<std::int64_t>(k);
                if (image) (*image)[static_cast<std::size_t>(at)] = data[k];
                // Records may come in any address order, so the maximum is kept rather than the
                // last position.
                highest = std::max(highest, at + 1);
            }
            break;
        case RecordEnd:
            return static_cast<int>(highest);
        case RecordSegment:
            // The format defines exactly two data bytes here; anything else is a broken
            // file, and guessing a segment could put the image at the wrong place.
            if (header.Count != 2) FormatError(i);
            // Replaces the previous base and does not add to it: data 10 00 gives 0x1000 * 16 =
            // 0x10000.
            base = static_cast<std::int64_t>((data[0] << 8) | data[1]) * 16;
            break;
        }
    }
}

} // namespace

void BinToHex(std::vector<std::string>& lines, std::span<const std::uint8_t> image, int length)
{
    if (length > static_cast<std::int64_t>(image.size()))
        throw std::invalid_argument("BinToHex: length exceeds the image buffer");
    if (length >= 16 * SegmentSpan)
        throw std::invalid_argument("BinToHex: image too long for segment records");

    std::int64_t p = 0;
    while (p < length) {
        const auto address = static_cast<std::uint16_t>(p & 0xFFFF);
        const std::int64_t start = p;
        bool atBoundary = false;
        // Records start at multiples of 16, so a full record ends exactly on a 64 KiB boundary and
        // none straddles it.
        while (p - start < MaxRecordBytes && p < length) {
            ++p;
            if (p % SegmentSpan == 0) {
                atBoundary = true;
                break;
            }
        }
        lines.push_back(MakeRecord(address, RecordData,
                                   image.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(p - start))));
        if (atBoundary) {
            // At p = 0x10000 the segment is 0x1000. The length limit keeps p at 0xF0000 or below
            // here, so the value fits 16 bits. An image of exactly 64 KiB gets this record too,
            // with only the end record after it.
            const auto segment = static_cast<std::uint16_t>(p / 16);
            const std::uint8_t segmentBytes[] = {static_cast<std::uint8_t>(segment >> 8),
                                                 static_cast<std::uint8_t>(segment & 0xFF)};
            lines.push_back(MakeRecord(0x0000, RecordSegment, segmentBytes));
        }
    }
    lines.emplace_back(":00000001FF");
}

int HexToBin(const std::vector<std::string>& lines, std::span<std::uint8_t> image, int length)
{
    return ConvertHex(lines, image, length);
}

int HexToBin(const std::vector<std::string>& lines, int length)
{
    return ConvertHex(lines, std::nullopt, length);
}
