#pragma once
// How the USB backend tells a receiver from any other device, without touching one:
// the owner's list of vendor:product ids, and the receiver's device-interface GUID in
// the Microsoft OS 2.0 descriptors the device announces.
//
// BOS descriptor (USB 2.1 and later), as read from the device:
//   0 bLength 5 | 1 bDescriptorType 0x0F | 2-3 wTotalLength | 4 bNumDeviceCaps
//   then the capabilities, each: 0 bLength | 1 0x10 | 2 bDevCapabilityType | ...
//   Platform capability (type 0x05): 3 reserved | 4-19 platform UUID | 20.. data
//   MS OS 2.0 platform UUID D8DD60DF-4589-4CC7-9CD2-659D9E648A9F, data: one or more
//   8-byte entries: 0-3 dwWindowsVersion | 4-5 wMSOSDescriptorSetTotalLength |
//   6 bMS_VendorCode | 7 bAltEnumCode
// The set is then read with the vendor request bMS_VendorCode, wIndex 7 (device to
// host, vendor, device): only from a device that announced it.
//
// MS OS 2.0 descriptor set: descriptors of 0-1 wLength | 2-3 wDescriptorType | ...
//   0x00 set header (10): 4-7 dwWindowsVersion | 8-9 wTotalLength
//   0x01 configuration subset header (8): 4 bConfigurationValue | 6-7 wTotalLength
//   0x02 function subset header (8): 4 bFirstInterface | 6-7 wSubsetLength
//   0x04 registry property: 4-5 wPropertyDataType | 6-7 wPropertyNameLength |
//        name (UTF-16LE, zero-terminated) | wPropertyDataLength | data
//   The receiver's property is "DeviceInterfaceGUIDs" (REG_MULTI_SZ, 7) or
//   "DeviceInterfaceGUID" (REG_SZ, 1) holding "{d6aafaf2-8755-4ea9-98c1-3a2ded5c44fa}".
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kReceiverInterfaceGuid = "d6aafaf2-8755-4ea9-98c1-3a2ded5c44fa";

struct UsbId {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    bool operator==(const UsbId&) const = default;
};

// The owner's list: one "vvvv:pppp" (hexadecimal) per line; '#' starts a comment;
// blank lines are ignored. Lines that are not such an id are skipped and their numbers
// (from 1) put into badLines, when given.
std::vector<UsbId> ParseReceiverIds(std::string_view text, std::vector<int>* badLines = nullptr);

struct MsOs20SetInfo {
    std::uint8_t vendorCode = 0;
    std::uint16_t totalLength = 0;
    bool operator==(const MsOs20SetInfo&) const = default;
};

// The descriptor set a BOS descriptor announces for Windows 8.1 or later; nothing for a
// BOS without one, or a malformed one.
std::optional<MsOs20SetInfo> FindMsOs20Set(std::span<const std::uint8_t> bos);

// The interface that declares the GUID in a descriptor set: the first interface of the
// function subset the property stands in, or 0 when it stands for the whole device.
// Nothing when no property declares it, or the set is malformed.
std::optional<std::uint8_t> FindInterfaceGuid(std::span<const std::uint8_t> set,
                                              std::string_view guid = kReceiverInterfaceGuid);
