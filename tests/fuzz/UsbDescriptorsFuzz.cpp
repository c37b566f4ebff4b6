// What a USB device answers when the receiver search asks it: any bytes, read as a BOS
// descriptor (FindMsOs20Set), as a Microsoft OS 2.0 descriptor set (FindInterfaceGuid)
// and as the owner's id list (ParseReceiverIds). Every input goes through all three.
// Besides "no crash, no read past the bytes": nothing beyond a descriptor's own total
// length is read; what is found is there in the bytes, checked by a search of our own;
// the id list reads as a reader of our own reads it.
#include "platform/UpoUsbDescriptors.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::span<const std::uint8_t>;

unsigned Word(Bytes b, std::size_t at)
{
    return b[at] | b[at + 1] << 8;
}

// The bytes with more after them that the parser would take if it read on: a parser that
// keeps to the descriptor's total length answers the same.
std::vector<std::uint8_t> FollowedBy(Bytes b, Bytes more)
{
    std::vector<std::uint8_t> longer(b.begin(), b.end());
    longer.insert(longer.end(), more.begin(), more.end());
    return longer;
}

// An MS OS 2.0 platform capability: Windows 8.1, a set of 0x99 bytes, vendor code 0x77.
constexpr std::uint8_t kAnotherPlatformCapability[] = {28,   0x10, 0x05, 0x00, 0xDF, 0x60, 0xDD, 0xD8, 0x89, 0x45,
                                                       0xC7, 0x4C, 0x9C, 0xD2, 0x65, 0x9D, 0x9E, 0x64, 0x8A, 0x9F,
                                                       0x00, 0x00, 0x03, 0x06, 0x99, 0x00, 0x77, 0x00};

// A registry property "DeviceInterfaceGUID" (REG_SZ) naming the receiver's GUID.
std::vector<std::uint8_t> ReceiverGuidProperty()
{
    std::vector<std::uint8_t> property = {0, 0, 0x04, 0x00, 0x01, 0x00, 40, 0};
    for (const char c : std::string_view("DeviceInterfaceGUID\0", 20))
        property.insert(property.end(), {static_cast<std::uint8_t>(c), 0});
    property.insert(property.end(), {72, 0});
    for (const char c : kReceiverInterfaceGuid)
        property.insert(property.end(), {static_cast<std::uint8_t>(c), 0});
    property[0] = static_cast<std::uint8_t>(property.size());
    return property;
}

constexpr std::array<std::uint8_t, 16> kMsOs20Platform = {0xDF, 0x60, 0xDD, 0xD8, 0x89, 0x45, 0xC7, 0x4C,
                                                          0x9C, 0xD2, 0x65, 0x9D, 0x9E, 0x64, 0x8A, 0x9F};

// An entry (Windows 8.1 or later, the set's length, its vendor code) that stands a
// whole number of entries after the MS OS 2.0 platform UUID.
bool AnnouncedInTheBytes(Bytes bos, const MsOs20SetInfo& info)
{
    for (std::size_t uuid = 0; uuid + kMsOs20Platform.size() <= bos.size(); ++uuid) {
        if (!std::equal(kMsOs20Platform.begin(), kMsOs20Platform.end(), bos.begin() + uuid))
            continue;
        for (std::size_t e = uuid + kMsOs20Platform.size(); e + 8 <= bos.size(); e += 8) {
            const unsigned long version = Word(bos, e) | static_cast<unsigned long>(Word(bos, e + 2)) << 16;
            if (version >= 0x06030000 && Word(bos, e + 4) == info.totalLength && bos[e + 6] == info.vendorCode)
                return true;
        }
    }
    return false;
}

// The receiver's GUID as UTF-16LE text somewhere in the bytes, in either case.
bool GuidInTheBytes(Bytes set)
{
    const std::string_view guid = kReceiverInterfaceGuid;
    for (std::size_t at = 0; at + 2 * guid.size() <= set.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < guid.size() && same; ++i) {
            const unsigned c = Word(set, at + 2 * i);
            same = c < 0x80 && std::tolower(static_cast<int>(c)) == guid[i];
        }
        if (same)
            return true;
    }
    return false;
}

// A function subset header (length 8, type 2) for this first interface.
bool FunctionInTheBytes(Bytes set, std::uint8_t iface)
{
    for (std::size_t at = 0; at + 8 <= set.size(); ++at)
        if (Word(set, at) == 8 && Word(set, at + 2) == 0x02 && set[at + 4] == iface)
            return true;
    return false;
}

void CheckBos(Bytes bos)
{
    const auto info = FindMsOs20Set(bos);
    if (info) {
        FUZZ_CHECK(info->totalLength >= 10);
        FUZZ_CHECK(AnnouncedInTheBytes(bos, *info));
    }
    if (bos.size() >= 5 && Word(bos, 2) <= bos.size())
        FUZZ_CHECK(FindMsOs20Set(FollowedBy(bos, kAnotherPlatformCapability)) == info);
}

void CheckSet(Bytes set)
{
    const auto iface = FindInterfaceGuid(set);
    if (iface) {
        FUZZ_CHECK(GuidInTheBytes(set));
        FUZZ_CHECK(*iface == 0 || FunctionInTheBytes(set, *iface));
    }
    if (set.size() >= 10 && Word(set, 8) <= set.size()) {
        static const std::vector<std::uint8_t> property = ReceiverGuidProperty();
        FUZZ_CHECK(FindInterfaceGuid(FollowedBy(set, property)) == iface);
    }
}

// The owner's list read by a reader of our own: after a '#' nothing counts, blanks
// around the parts do not count, and a line is an id when it is 1 to 4 hexadecimal
// digits, a colon, and 1 to 4 more.
std::optional<std::uint16_t> HexPart(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    if (s.empty() || s.size() > 4)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return static_cast<std::uint16_t>(value);
}

void CheckIds(std::string_view text)
{
    std::vector<int> bad;
    const std::vector<UsbId> ids = ParseReceiverIds(text, &bad);

    std::vector<UsbId> expected;
    std::vector<int> expectedBad;
    int number = 0;
    for (std::size_t start = 0; start <= text.size();) {
        ++number;
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        line = line.substr(0, line.find('#'));
        const bool blank = std::all_of(line.begin(), line.end(),
                                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
        if (!blank) {
            const std::size_t colon = line.find(':');
            const auto vendor = colon == std::string_view::npos ? std::nullopt : HexPart(line.substr(0, colon));
            const auto product = colon == std::string_view::npos ? std::nullopt : HexPart(line.substr(colon + 1));
            if (vendor && product)
                expected.push_back({*vendor, *product});
            else
                expectedBad.push_back(number);
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    FUZZ_CHECK(ids == expected);
    FUZZ_CHECK(bad == expectedBad);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes bytes(data, size);
    CheckBos(bytes);
    CheckSet(bytes);
    CheckIds(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
