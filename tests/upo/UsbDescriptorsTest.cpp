// How the USB backend recognises a receiver without a device: the BOS platform
// capability, the descriptor set's GUID property, the owner's id list.
#include "platform/SystemError.h"
#include "platform/UpoUsbDescriptors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds USB descriptors byte by byte and hands them to the parsers, both well formed and damaged.
// Add16 and Add32 write the little-endian fields; on them rest Platform and Bos, whose result goes
// to FindMsOs20Set, and Property, Function and Set, whose result goes to FindInterfaceGuid. The
// builders compute the lengths, and a damaged case then overwrites single bytes, so its offsets
// depend on the layout the builders produce. The owner's id list is plain text and needs none of
// them.
void Add16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first: 0x06030000 becomes 00 00 03 06.
void Add32(Bytes& b, std::uint32_t v)
{
    Add16(b, v & 0xFFFF);
    Add16(b, v >> 16);
}

const Bytes kMsOs20Uuid = {0xDF, 0x60, 0xDD, 0xD8, 0x89, 0x45, 0xC7, 0x4C,
                           0x9C, 0xD2, 0x65, 0x9D, 0x9E, 0x64, 0x8A, 0x9F};

// The length 28 is fixed: 4 bytes of header, 16 of UUID, 4 of Windows version, 2 of set length,
// the vendor code and a closing 0. A uuid of another size would make it wrong.
Bytes Platform(const Bytes& uuid, std::uint32_t windows, unsigned setLength, std::uint8_t vendorCode)
{
    Bytes cap = {28, 0x10, 0x05, 0x00};
    cap.insert(cap.end(), uuid.begin(), uuid.end());
    Add32(cap, windows);
    Add16(cap, setLength);
    cap.push_back(vendorCode);
    cap.push_back(0);
    return cap;
}

// The total counts the 5-byte header too: one platform capability gives 5 + 28 = 33. The number of
// capabilities has a single byte.
Bytes Bos(std::initializer_list<Bytes> caps)
{
    Bytes body;
    for (const Bytes& c : caps)
        body.insert(body.end(), c.begin(), c.end());
    Bytes bos = {5, 0x0F};
    Add16(bos, 5 + body.size());
    bos.push_back(static_cast<std::uint8_t>(caps.size()));
    bos.insert(bos.end(), body.begin(), body.end());
    return bos;
}

// A valid capability of another type and length, which the search has to step over by its length
// byte.
const Bytes kUsb2Extension = {7, 0x10, 0x02, 0x02, 0, 0, 0};

TEST(MsOs20Bos, PlatformCapabilityIsFoundOnlyWhenWellFormed)
{
    const Bytes good = Platform(kMsOs20Uuid, 0x06030000, 0xB2, 0x20);
    Bytes otherUuid = kMsOs20Uuid;
    // A single changed bit is enough to make it another platform.
    otherUuid[0] ^= 1;
    Bytes shortCap = good;
    // Below the 3 bytes that hold a capability's length, type and capability type.
    shortCap[0] = 2;
    Bytes capTooLong = good;
    // 60 bytes are claimed where 28 follow, so the capability would end beyond the BOS.
    capTooLong[0] = 60;
    const struct {
        const char* what;
        Bytes bos;
        std::optional<MsOs20SetInfo> info;
    } cases[] = {
        {"alone", Bos({good}), MsOs20SetInfo {0x20, 0xB2}},
        {"after another capability", Bos({kUsb2Extension, good}), MsOs20SetInfo {0x20, 0xB2}},
        {"no capabilities", Bos({}), std::nullopt},
        {"another platform", Bos({Platform(otherUuid, 0x06030000, 0xB2, 0x20)}), std::nullopt},
        {"only for Windows 8", Bos({Platform(kMsOs20Uuid, 0x06020000, 0xB2, 0x20)}), std::nullopt},
        {"set shorter than its header", Bos({Platform(kMsOs20Uuid, 0x06030000, 4, 0x20)}), std::nullopt},
        {"capability length below 3", Bos({shortCap}), std::nullopt},
        {"capability past the end", Bos({capTooLong}), std::nullopt},
        {"empty", Bytes {}, std::nullopt},
        {"not a BOS", Bytes {5, 0x02, 5, 0, 0}, std::nullopt},
        {"total beyond the bytes", Bytes {5, 0x0F, 200, 0, 1}, std::nullopt},
        {"total below the header", Bytes {5, 0x0F, 3, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindMsOs20Set(c.bos), c.info);
    }
}

// Widens each character to 16 bits, which is right for ASCII only. The cast keeps a char above
// 0x7F from being sign-extended.
Bytes Utf16(std::string_view text)
{
    Bytes b;
    for (const char c : text)
        Add16(b, static_cast<unsigned char>(c));
    return b;
}

// The 10 bytes are five 16-bit fields: length, descriptor type, property type, name length and
// data length. Lengths count bytes, not characters: kPlural takes 42 and kGuids 80, so the whole
// is 132.
Bytes Property(std::uint16_t type, std::string_view name, std::string_view data)
{
    const Bytes n = Utf16(name);
    const Bytes d = Utf16(data);
    Bytes p;
    Add16(p, 10 + n.size() + d.size());
    Add16(p, 0x04);
    Add16(p, type);
    Add16(p, n.size());
    p.insert(p.end(), n.begin(), n.end());
    Add16(p, d.size());
    p.insert(p.end(), d.begin(), d.end());
    return p;
}

// The length in the header covers the nested descriptors as well: 8 + 132 = 140 around the
// property with kPlural and kGuids.
Bytes Function(std::uint8_t firstInterface, const Bytes& inside)
{
    Bytes f;
    Add16(f, 8);
    Add16(f, 0x02);
    f.push_back(firstInterface);
    f.push_back(0);
    Add16(f, 8 + inside.size());
    f.insert(f.end(), inside.begin(), inside.end());
    return f;
}

// The header takes 10 bytes, so the first part starts at byte 10.
Bytes Set(std::initializer_list<Bytes> parts)
{
    Bytes body;
    for (const Bytes& p : parts)
        body.insert(body.end(), p.begin(), p.end());
    Bytes set;
    Add16(set, 10);
    Add16(set, 0x00);
    Add32(set, 0x06030000);
    Add16(set, 10 + body.size());
    set.insert(set.end(), body.begin(), body.end());
    return set;
}

// The first zero ends the string, the second ends the list. They are appended one by one because a
// std::string made from a literal stops at its first zero.
const std::string kGuids = std::string("{D6AAFAF2-8755-4EA9-98C1-3A2DED5C44FA}") + '\0' + '\0';
const std::string kPlural = std::string("DeviceInterfaceGUIDs") + '\0';
const std::string kSingle = std::string("DeviceInterfaceGUID") + '\0';

TEST(MsOs20Set, TheReceiversGuidIsFoundWithItsInterface)
{
    // 20 bytes: 4 of header, then two 8-byte ids, the second all zero. It holds no GUID and must
    // be stepped over.
    const Bytes compatibleId = [] {
        Bytes c;
        Add16(c, 20);
        Add16(c, 0x03);
        const Bytes winusb = {'W', 'I', 'N', 'U', 'S', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        c.insert(c.end(), winusb.begin(), winusb.end());
        return c;
    }();
    const std::string otherGuid = std::string("{00000000-8755-4EA9-98C1-3A2DED5C44FA}") + '\0' + '\0';
    const std::string second = std::string("{11111111-2222-3333-4444-555555555555}") + '\0' + "d6aafaf2-8755-4ea9-98c1-3a2ded5c44fa" + '\0' + '\0';
    Bytes truncated = Set({compatibleId, Property(7, kPlural, kGuids)});
    // The header still claims 162 bytes where only 156 are left.
    truncated.resize(truncated.size() - 6);
    Bytes badHeader = Set({Property(7, kPlural, kGuids)});
    badHeader[0] = 12;
    Bytes zeroLength = Set({Property(7, kPlural, kGuids)});
    // Bytes 10 and 11 are the first descriptor's length; a walk that advanced by 0 would never
    // end.
    zeroLength[10] = 0;
    zeroLength[11] = 0;
    Bytes nameTooLong = Set({Property(7, kPlural, kGuids)});
    // Byte 16 is the low byte of the name length, 6 into the first descriptor: 42 becomes 255,
    // more than the descriptor's 132.
    nameTooLong[16] = 0xFF;
    // A property outside any function belongs to interface 0. The name and type must match as a
    // pair: the plural name with type 7, the singular with type 1, whose data ends in one zero
    // instead of two.
    const struct {
        const char* what;
        Bytes set;
        std::optional<std::uint8_t> iface;
    } cases[] = {
        {"whole device, multi-string", Set({compatibleId, Property(7, kPlural, kGuids)}), 0},
        {"single string", Set({Property(1, kSingle, kGuids.substr(0, kGuids.size() - 1))}), 0},
        {"in the function of interface 2", Set({Function(2, Property(7, kPlural, kGuids))}), 2},
        {"second of two GUIDs, no braces, lower case", Set({Property(7, kPlural, second)}), 0},
        {"another GUID", Set({Property(7, kPlural, otherGuid)}), std::nullopt},
        {"another property", Set({Property(7, "SomethingElse", kGuids)}), std::nullopt},
        {"plural name with the single type", Set({Property(1, kPlural, kGuids)}), std::nullopt},
        {"no property", Set({compatibleId}), std::nullopt},
        {"truncated", truncated, std::nullopt},
        {"header of another length", badHeader, std::nullopt},
        {"descriptor of length 0", zeroLength, std::nullopt},
        {"name longer than the descriptor", nameTooLong, std::nullopt},
        {"empty", Bytes {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindInterfaceGuid(c.set), c.iface);
    }
}

TEST(ReceiverIds, OwnersListIsReadLineByLine)
{
    std::vector<int> bad;
    const auto ids = ParseReceiverIds("# receivers of line 2\n1234:abcd\n  04D8:000A  # the spare one\n\nzz:1\n12345:1\n1234\n",
                                      &bad);
    EXPECT_EQ(ids, (std::vector<UsbId>{{0x1234, 0xABCD}, {0x04D8, 0x000A}}));
    EXPECT_EQ(bad, (std::vector<int>{5, 6, 7}));
    // The list of bad lines may be left out, and an empty text gives no ids.
    EXPECT_TRUE(ParseReceiverIds("").empty());
}

}  // namespace
