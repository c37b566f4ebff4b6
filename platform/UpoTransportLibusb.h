#pragma once
// The receivers on USB, through libusb-1.0 (Linux).
//
// A device is a receiver when its vendor:product id is on the owner's list
// (ReceiverIdsFile below; opened at its PacketInterface), or when it announces a
// Microsoft OS 2.0 descriptor set in its BOS descriptor and that set declares the
// receiver's device-interface GUID. Nothing is claimed but a receiver's own interface,
// and only while the station holds it open.
//
// What the search asks of the other devices: each of USB 2.1 or later that is no hub
// and that this user may open is opened for a moment and asked for its BOS descriptor
// (the standard request, which the system itself sends when such a device is plugged
// in); a device whose BOS announces a Microsoft OS 2.0 descriptor set is also asked for
// that set, with the vendor request the device itself names for it. Nothing else is
// sent to them; no interface of theirs is claimed, no driver taken from them.
//
// A search that finds no receiver says why: nothing is attached (ENODEV), or a device
// that could be a receiver (a vendor-specific interface with packet endpoints) refused
// this user (EACCES), which LastErrorText tells the operator with what to do.
//
// Paths are "usb:BUS-PORT.PORT...:INTERFACE". A read waits at most kUpoUsbReadWaitMs
// for a packet the device has ready, so it returns at once for the station's purposes.
#include "platform/UpoTransport.h"
#include "platform/UpoUsbDescriptors.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct libusb_config_descriptor;

inline constexpr unsigned kUpoUsbReadWaitMs = 10;
inline constexpr unsigned kUpoUsbWriteWaitMs = 1000;

// The libusb backend; ids are the owner's list. nullptr when libusb cannot start, with
// the system error recorded.
std::unique_ptr<UpoTransport> MakeLibusbUpoTransport(std::vector<UsbId> ids);
// The same with the list read from the owner's file (no file: an empty list).
std::unique_ptr<UpoTransport> MakeLibusbUpoTransport();

// Where the owner's list lives: $XDG_CONFIG_HOME/Kelvorn/TestPN420/receiver-ids, or
// $HOME/.config/... ; empty when neither is usable.
std::string ReceiverIdsFile(const char* xdgConfigHome, const char* home);
// The ids of the owner's list in `file`; none when it is missing or no regular file.
std::vector<UsbId> ReadReceiverIds(const std::string& file);

// The errno value the station records for a libusb error code.
int ErrnoOfLibusbError(int libusbError);

// What the operator reads for an error this backend recorded: the system's text, except
// for a refused access, which names the remedy.
inline constexpr const char* kReceiverAccessRefused =
    "Отказано в доступе к устройству USB, которое может быть УПО. Установите правило udev для УПО "
    "(docs/real-hardware.md) и подключите УПО заново.";
std::string LibusbErrorText(int code);

// The first interface of a configuration that can carry the receiver's packets (an IN
// and an OUT endpoint of bulk or interrupt type), of the vendor-specific class only when
// asked; nothing when there is none. A listed receiver is opened at this interface, and
// a device that refuses this user is a possible receiver when it has a vendor-specific one.
std::optional<std::uint8_t> PacketInterface(const libusb_config_descriptor& config, bool vendorSpecificOnly);
