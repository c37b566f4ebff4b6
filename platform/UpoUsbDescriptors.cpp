/*
 * Recognises a receiver purely from bytes and text handed in; nothing here talks to a device.
 * ParseReceiverIds reads the owner's id list, while the descriptor path has two steps:
 * FindMsOs20Set walks a BOS descriptor for the vendor code and length of the set, and
 * FindInterfaceGuid walks the set's bytes, passing registry properties to PropertyDeclares. Both
 * walks check that a record fits before reading its fields, and give nothing on a broken record
 * met before a match. The functions share no state.
 */
#include "UpoUsbDescriptors.h"


#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace {

constexpr std::uint8_t kBosType = 0x0F;
constexpr std::uint8_t kDeviceCapabilityType = 0x10;
constexpr std::uint8_t kPlatformCapability = 0x05;
constexpr std::array<std::uint8_t, 16> kMsOs20Uuid = {0xDF, 0x60, 0xDD, 0xD8, 0x89, 0x45, 0xC7, 0x4C,
                                                      0x9C, 0xD2, 0x65, 0x9D, 0x9E, 0x64, 0x8A, 0x9F};
constexpr std::uint32_t kWindows81 = 0x06030000;

constexpr std::uint16_t kSetHeader = 0x00;
constexpr std::uint16_t kConfigurationSubset = 0x01;
constexpr std::uint16_t kFunctionSubset = 0x02;
constexpr std::uint16_t kRegistryProperty = 0x04;
constexpr std::uint16_t kRegSz = 1;
constexpr std::uint16_t kRegMultiSz = 7;

// Little-endian: bytes 34 12 give 0x1234. There is no bounds check, so callers first make sure
// that at + 1 lies inside the span.
std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t DoubleWord(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(Word(b, at)) | static_cast<std::uint32_t>(Word(b, at + 2)) << 16;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// One to four hexadecimal digits with nothing left over: "483" gives 0x0483, while "0x48" stops at
// the x and is refused.
std::optional<std::uint16_t> Hex16(std::string_view s)
{
    if (s.empty() || s.size() > 4)
        return std::nullopt;
    std::uint16_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// UTF-16LE text of ASCII characters; anything else makes the text unusable.
std::optional<std::string> AsciiOf(std::span<const std::uint8_t> utf16)
{
    if (utf16.size() % 2 != 0)
        return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < utf16.size(); i += 2) {
        const std::uint16_t c = Word(utf16, i);
        if (c > 0x7F)
            return std::nullopt;
        text += static_cast<char>(c);
    }
    return text;
}

// Ignores case, outer whitespace and one pair of braces around the text, so a 36-character GUID
// also matches its 38-character braced form.
bool SameGuid(std::string_view text, std::string_view guid)
{
    text = Trim(text);
    if (text.size() == guid.size() + 2 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, guid.size());
    if (text.size() != guid.size())
        return false;
    for (std::size_t i = 0; i < guid.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(guid[i])))
            return false;
    return true;
}

// Whether a registry property descriptor (whole) names the interface GUID.
bool PropertyDeclares(std::span<const std::uint8_t> d, std::string_view guid)
{
    if (d.size() < 10)
        return false;
    const std::uint16_t type = Word(d, 4);
    const std::uint16_t nameLength = Word(d, 6);
    // The name must leave room for the two-byte data length behind it. With a 42-byte name that
    // length sits at 50 and the data starts at 52.
    if (8u + nameLength + 2u > d.size())
        return false;
    const auto name = AsciiOf(d.subspan(8, nameLength));
    const std::uint16_t dataLength = Word(d, 8 + nameLength);
    const std::size_t dataAt = 10u + nameLength;
    if (!name || dataAt + dataLength > d.size())
        return false;
    const std::string_view n = *name;
    // AsciiOf keeps zeros, so the name must match with its terminator; the explicit 21 and 20
    // count that zero, which a plain literal would lose.
    const bool plural = type == kRegMultiSz && n == std::string_view("DeviceInterfaceGUIDs\0", 21);
    const bool single = type == kRegSz && n == std::string_view("DeviceInterfaceGUID\0", 20);
    if (!plural && !single)
        return false;
    const auto data = AsciiOf(d.subspan(dataAt, dataLength));
    if (!data)
        return false;
    // Zero-separated texts (one for REG_SZ).
    std::string_view rest = *data;
    // An empty item, such as the one closing a REG_MULTI_SZ, is passed over; a REG_SZ is left
    // after its first text.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        const std::string_view item = rest.substr(0, end);
        if (!item.empty() && SameGuid(item, guid))
            return true;
        if (end == std::string_view::npos || single)
            break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace

std::vector<UsbId> ParseReceiverIds(std::string_view text, std::vector<int>* badLines)
{
    std::vector<UsbId> ids;
    int number = 0;
    while (!text.empty() || number == 0) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        // The comment goes before trimming, so "1234:abcd # desk" leaves the bare id; trimming
        // also removes the carriage return of a CRLF line.
        line = Trim(line.substr(0, line.find('#')));
        if (!line.empty()) {
            const std::size_t colon = line.find(':');
            const auto vendor = colon == std::string_view::npos ? std::nullopt : Hex16(Trim(line.substr(0, colon)));
            const auto product = colon == std::string_view::npos ? std::nullopt : Hex16(Trim(line.substr(colon + 1)));
            if (vendor && product)
                ids.push_back({*vendor, *product});
            else if (badLines)
                badLines->push_back(number);
        }
        if (text.empty())
            break;
    }
    return ids;
}

std::optional<MsOs20SetInfo> FindMsOs20Set(std::span<const std::uint8_t> bos)
{
    if (bos.size() < 5 || bos[0] < 5 || bos[1] != kBosType)
        return std::nullopt;
    const std::size_t total = Word(bos, 2);
    if (total < bos[0] || total > bos.size())
        return std::nullopt;
    bos = bos.first(total);
    for (std::size_t at = bos[0]; at < bos.size();) {
        const std::size_t length = bos[at];
        // At least 3 keeps the walk moving and makes the capability type at offset 2 readable.
        if (length < 3 || at + length > bos.size() || bos[at + 1] != kDeviceCapabilityType)
            return std::nullopt;
        const auto cap = bos.subspan(at, length);
        at += length;
        if (cap[2] != kPlatformCapability || length < 20)
            continue;
        if (!std::equal(kMsOs20Uuid.begin(), kMsOs20Uuid.end(), cap.begin() + 4))
            continue;
        // Whole 8-byte entries only: a capability of 36 bytes has them at 20 and 28, and a shorter
        // tail is left unread. The first suitable entry wins.
        for (std::size_t entry = 20; entry + 8 <= length; entry += 8) {
            const std::uint32_t version = DoubleWord(cap, entry);
            const std::uint16_t setLength = Word(cap, entry + 4);
            if (version >= kWindows81 && setLength >= 10)
                return MsOs20SetInfo {cap[entry + 6], setLength};
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> FindInterfaceGuid(std::span<const std::uint8_t> set, std::string_view guid)
{
    if (set.size() < 10 || Word(set, 0) != 10 || Word(set, 2) != kSetHeader)
        return std::nullopt;
    const std::size_t total = Word(set, 8);
    if (total < 10 || total > set.size())
        return std::nullopt;
    set = set.first(total);
    std::uint8_t iface = 0;
    std::size_t functionEnd = 0;  // where the current function subset ends
    for (std::size_t at = 10; at < set.size();) {
        if (at + 4 > set.size())
            return std::nullopt;
        const std::size_t length = Word(set, at);
        const std::uint16_t type = Word(set, at + 2);
        if (length < 4 || at + length > set.size())
            return std::nullopt;
        const auto d = set.subspan(at, length);
        // Past its end a function subset no longer applies: one starting at 18 with length 160
        // ends at 178, so a property at 178 counts for interface 0. This comes before the type is
        // looked at, so that a new subset at that same offset can then set its own interface.
        if (functionEnd != 0 && at >= functionEnd) {
            iface = 0;
            functionEnd = 0;
        }
        if (type == kConfigurationSubset || type == kFunctionSubset) {
            if (length != 8)
                return std::nullopt;
            if (type == kFunctionSubset) {
                iface = d[4];
                // The subset length counts its own header, hence the sum from at, not from at +
                // length.
                functionEnd = at + Word(d, 6);
            } else {
                iface = 0;
                functionEnd = 0;
            }
        } else if (type == kRegistryProperty && PropertyDeclares(d, guid)) {
            // The first match ends the search, so whatever follows it in the set is not checked.
            return iface;
        }
        at += length;
    }
    return std::nullopt;
}
