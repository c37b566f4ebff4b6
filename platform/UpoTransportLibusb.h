#pragma once
// The receivers on USB, through libusb-1.0 (Linux).
//
// A device is a receiver when its vendor:product id is on the owner's list
// (ReceiverIdsFile below), or when it announces a Microsoft OS
// 2.0 descriptor set in its BOS descriptor and that set declares the receiver's
// device-interface GUID. Only devices of USB 2.1 or later are asked for their BOS, with
// the standard request; the vendor request for the set goes only to a device whose BOS
// announced it. Nothing is claimed but a receiver's own interface, and only while the
// station holds it open.
//
// Paths are "usb:BUS-PORT.PORT...:INTERFACE". A read waits at most kUpoUsbReadWaitMs
// for a packet the device has ready, so it returns at once for the station's purposes.
#include "platform/UpoTransport.h"
#include "platform/UpoUsbDescriptors.h"

#include <memory>
#include <vector>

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

// The errno value the station records for a libusb error code.
int ErrnoOfLibusbError(int libusbError);
