#include "UpoTransportLibusb.h"

#include "RegularFile.h"
#include "SerialPortNames.h"
#include "StationError.h"

#include <libusb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr std::uint16_t kMsOs20DescriptorIndex = 7;
// Device to host, vendor request, to the device.
constexpr std::uint8_t kVendorDeviceIn = 0xC0;
constexpr unsigned kDescriptorWaitMs = 1000;
constexpr std::size_t kMaxPorts = 7;  // USB hubs nest at most seven deep

// A device list that frees itself.
class DeviceList {
public:
    explicit DeviceList(libusb_context* context) { count_ = libusb_get_device_list(context, &devices_); }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    ~DeviceList()
    {
        if (count_ >= 0)
            libusb_free_device_list(devices_, 1);
    }
    bool Ok() const { return count_ >= 0; }
    int Error() const { return static_cast<int>(count_); }
    std::span<libusb_device*> Devices() { return {devices_, count_ < 0 ? 0 : static_cast<std::size_t>(count_)}; }

private:
    libusb_device** devices_ = nullptr;
    ssize_t count_ = -1;
};

class Handle {
public:
    explicit Handle(libusb_device_handle* h = nullptr) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (h_)
            libusb_close(h_);
    }
    libusb_device_handle* get() const { return h_; }
    libusb_device_handle** out() { return &h_; }

private:
    libusb_device_handle* h_;
};

void Record(int libusbError)
{
    SetLastSystemError(ErrnoOfLibusbError(libusbError));
}

// "BUS-P.P.P" of a device.
std::string PlaceOf(libusb_device* device)
{
    std::uint8_t ports[kMaxPorts];
    const int n = libusb_get_port_numbers(device, ports, kMaxPorts);
    // Appended piece by piece: GCC 12 warns falsely of overlaps for "a" + to_string(b).
    std::string place = std::to_string(libusb_get_bus_number(device));
    place += '-';
    for (int i = 0; i < n; ++i) {
        if (i != 0)
            place += '.';
        place += std::to_string(ports[i]);
    }
    return place;
}

// The endpoints a receiver's packets go through: the first IN and the first OUT
// endpoint of bulk or interrupt type.
struct PacketEndpoints {
    std::uint8_t in = 0;
    std::uint8_t out = 0;
    bool inInterrupt = false;
    bool outInterrupt = false;
    bool Complete() const { return in != 0 && out != 0; }
};

PacketEndpoints PacketEndpointsOf(const libusb_interface_descriptor& alt)
{
    PacketEndpoints e;
    for (int i = 0; i < alt.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor& ep = alt.endpoint[i];
        const int type = ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
        if (type != LIBUSB_TRANSFER_TYPE_BULK && type != LIBUSB_TRANSFER_TYPE_INTERRUPT)
            continue;
        const bool interrupt = type == LIBUSB_TRANSFER_TYPE_INTERRUPT;
        if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) && e.in == 0) {
            e.in = ep.bEndpointAddress;
            e.inInterrupt = interrupt;
        } else if (!(ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) && e.out == 0) {
            e.out = ep.bEndpointAddress;
            e.outInterrupt = interrupt;
        }
    }
    return e;
}

// The packet interface of a device's active configuration (PacketInterface), read
// from what the system keeps of the device: no open, nothing sent to it.
std::optional<std::uint8_t> PacketInterfaceOf(libusb_device* device, bool vendorSpecificOnly)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0)
        return std::nullopt;
    const auto iface = PacketInterface(*config, vendorSpecificOnly);
    libusb_free_config_descriptor(config);
    return iface;
}

struct OpenReceiver {
    libusb_device_handle* handle;
    std::uint8_t iface;
    PacketEndpoints endpoints;
};

class LibusbUpoTransport final : public UpoTransport {
public:
    LibusbUpoTransport(libusb_context* context, std::vector<UsbId> ids) : context_(context), ids_(std::move(ids)) {}
    ~LibusbUpoTransport() override
    {
        for (auto& [id, r] : open_)
            Release(r);
        libusb_exit(context_);
    }

    bool Locate(std::size_t index, UpoDevicePath& path) override
    {
        DeviceList list(context_);
        if (!list.Ok()) {
            Record(list.Error());
            return false;
        }
        refusedCandidate_ = false;
        std::size_t found = 0;
        for (libusb_device* device : list.Devices()) {
            const auto iface = ReceiverInterface(device);
            if (!iface || found++ != index)
                continue;
            std::snprintf(path.text.data(), path.text.size(), "usb:%s:%u", PlaceOf(device).c_str(), unsigned {*iface});
            return true;
        }
        RecordNoReceiver();
        return false;
    }

    std::intptr_t Open(const UpoDevicePath& path) override
    {
        const std::string text(path.text.data(), strnlen(path.text.data(), path.text.size()));
        const std::size_t last = text.rfind(':');
        if (!text.starts_with("usb:") || last <= 4) {
            SetLastSystemError(EINVAL);
            return kNoHandle;
        }
        const std::string place = text.substr(4, last - 4);
        const int iface = std::atoi(text.c_str() + last + 1);
        DeviceList list(context_);
        if (!list.Ok()) {
            Record(list.Error());
            return kNoHandle;
        }
        refusedCandidate_ = false;
        for (libusb_device* device : list.Devices()) {
            if (PlaceOf(device) != place)
                continue;
            // The device at that place must still be the receiver that was found there.
            const auto receiverIface = ReceiverInterface(device);
            if (!receiverIface || *receiverIface != iface)
                break;
            return OpenInterface(device, static_cast<std::uint8_t>(iface));
        }
        RecordNoReceiver();
        return kNoHandle;
    }

    bool Read(std::intptr_t handle, std::span<std::uint8_t, kUpoPacketSize> buffer, std::size_t& count) override
    {
        count = 0;
        const auto it = open_.find(handle);
        if (it == open_.end()) {
            SetLastSystemError(EBADF);
            return false;
        }
        const OpenReceiver& r = it->second;
        const PacketEndpoints& e = r.endpoints;
        int transferred = 0;
        const int rc = e.inInterrupt
                           ? libusb_interrupt_transfer(r.handle, e.in, buffer.data(), kUpoPacketSize, &transferred,
                                                       kUpoUsbReadWaitMs)
                           : libusb_bulk_transfer(r.handle, e.in, buffer.data(), kUpoPacketSize, &transferred,
                                                  kUpoUsbReadWaitMs);
        // A packet that came just as the wait ended is still a packet.
        if (rc == 0 || rc == LIBUSB_ERROR_TIMEOUT) {
            count = static_cast<std::size_t>(transferred);
            return true;
        }
        Record(rc);
        return false;
    }

    bool Write(std::intptr_t handle, std::span<const std::uint8_t, kUpoPacketSize> packet,
               std::size_t& count) override
    {
        count = 0;
        const auto it = open_.find(handle);
        if (it == open_.end()) {
            SetLastSystemError(EBADF);
            return false;
        }
        const OpenReceiver& r = it->second;
        const PacketEndpoints& e = r.endpoints;
        std::uint8_t data[kUpoPacketSize];
        std::memcpy(data, packet.data(), kUpoPacketSize);
        int transferred = 0;
        const int rc = e.outInterrupt ? libusb_interrupt_transfer(r.handle, e.out, data, kUpoPacketSize,
                                                                  &transferred, kUpoUsbWriteWaitMs)
                                      : libusb_bulk_transfer(r.handle, e.out, data, kUpoPacketSize, &transferred,
                                                             kUpoUsbWriteWaitMs);
        if (rc == 0 || (rc == LIBUSB_ERROR_TIMEOUT && transferred == 0)) {
            count = static_cast<std::size_t>(transferred);
            return true;
        }
        Record(rc);
        return false;
    }

    std::string LastErrorText() const override { return LibusbErrorText(LastSystemError()); }

    void Close(std::intptr_t handle) override
    {
        const auto it = open_.find(handle);
        if (it == open_.end())
            return;
        Release(it->second);
        open_.erase(it);
    }

private:
    static void Release(OpenReceiver& r)
    {
        libusb_release_interface(r.handle, r.iface);
        libusb_close(r.handle);
    }

    // Past the last receiver. When a device that could have been one refused this user,
    // the operator learns that access was refused, not that nothing is attached.
    void RecordNoReceiver() const { SetLastSystemError(refusedCandidate_ ? EACCES : ENODEV); }

    // The receiver's interface on this device, or nothing when it is no receiver.
    std::optional<std::uint8_t> ReceiverInterface(libusb_device* device)
    {
        libusb_device_descriptor d {};
        if (libusb_get_device_descriptor(device, &d) != 0)
            return std::nullopt;
        // A listed receiver that tells no interface of its own: the one that can carry
        // packets (the first, on a device of one interface).
        for (const UsbId& id : ids_)
            if (id.vendor == d.idVendor && id.product == d.idProduct)
                return PacketInterfaceOf(device, false).value_or(0);
        // Only USB 2.1 and later devices have a BOS descriptor to ask for.
        if (d.bcdUSB < 0x0201 || d.bDeviceClass == LIBUSB_CLASS_HUB)
            return std::nullopt;
        Handle h;
        // A device this user may not open is no receiver of this station (the udev rule
        // gives the operator the receivers); one that looks like a receiver is remembered,
        // so that a search that finds none can say why.
        if (const int rc = libusb_open(device, h.out()); rc != 0) {
            if (rc == LIBUSB_ERROR_ACCESS && PacketInterfaceOf(device, true))
                refusedCandidate_ = true;
            return std::nullopt;
        }
        std::uint8_t bos[256];
        const int bosLength = libusb_get_descriptor(h.get(), LIBUSB_DT_BOS, 0, bos, sizeof bos);
        if (bosLength <= 0)
            return std::nullopt;
        const auto info = FindMsOs20Set(std::span<const std::uint8_t>(bos, static_cast<std::size_t>(bosLength)));
        if (!info)
            return std::nullopt;
        std::vector<std::uint8_t> set(info->totalLength);
        const int setLength = libusb_control_transfer(
            h.get(), kVendorDeviceIn, info->vendorCode, 0,
            kMsOs20DescriptorIndex, set.data(), info->totalLength, kDescriptorWaitMs);
        if (setLength <= 0)
            return std::nullopt;
        return FindInterfaceGuid(std::span<const std::uint8_t>(set.data(), static_cast<std::size_t>(setLength)));
    }

    std::intptr_t OpenInterface(libusb_device* device, std::uint8_t iface)
    {
        libusb_config_descriptor* config = nullptr;
        int rc = libusb_get_active_config_descriptor(device, &config);
        if (rc != 0) {
            Record(rc);
            return kNoHandle;
        }
        OpenReceiver r {nullptr, iface, {}};
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface& itf = config->interface[i];
            if (itf.num_altsetting >= 1 && itf.altsetting[0].bInterfaceNumber == iface)
                r.endpoints = PacketEndpointsOf(itf.altsetting[0]);
        }
        libusb_free_config_descriptor(config);
        if (!r.endpoints.Complete()) {
            SetLastSystemError(ENODEV);
            return kNoHandle;
        }
        rc = libusb_open(device, &r.handle);
        if (rc != 0) {
            Record(rc);
            return kNoHandle;
        }
        // A receiver bound to a kernel driver is taken from it while the station holds it.
        libusb_set_auto_detach_kernel_driver(r.handle, 1);
        rc = libusb_claim_interface(r.handle, iface);
        if (rc != 0) {
            Record(rc);
            libusb_close(r.handle);
            return kNoHandle;
        }
        const std::intptr_t id = nextHandle_++;
        open_.emplace(id, r);
        return id;
    }

    libusb_context* context_;
    std::vector<UsbId> ids_;
    bool refusedCandidate_ = false;  // in the current search
    std::map<std::intptr_t, OpenReceiver> open_;
    std::intptr_t nextHandle_ = 1;
};

}  // namespace

std::optional<std::uint8_t> PacketInterface(const libusb_config_descriptor& config, bool vendorSpecificOnly)
{
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& itf = config.interface[i];
        if (itf.num_altsetting < 1)
            continue;
        const libusb_interface_descriptor& alt = itf.altsetting[0];
        if (vendorSpecificOnly && alt.bInterfaceClass != LIBUSB_CLASS_VENDOR_SPEC)
            continue;
        if (PacketEndpointsOf(alt).Complete())
            return alt.bInterfaceNumber;
    }
    return std::nullopt;
}

std::string LibusbErrorText(int code)
{
    if (code == EACCES)
        return kReceiverAccessRefused;
    return SystemErrorText(code);
}

int ErrnoOfLibusbError(int libusbError)
{
    switch (libusbError) {
    case LIBUSB_SUCCESS: return 0;
    case LIBUSB_ERROR_IO: return EIO;
    case LIBUSB_ERROR_INVALID_PARAM: return EINVAL;
    case LIBUSB_ERROR_ACCESS: return EACCES;
    case LIBUSB_ERROR_NO_DEVICE: return ENODEV;
    case LIBUSB_ERROR_NOT_FOUND: return ENOENT;
    case LIBUSB_ERROR_BUSY: return EBUSY;
    case LIBUSB_ERROR_TIMEOUT: return ETIMEDOUT;
    case LIBUSB_ERROR_OVERFLOW: return EOVERFLOW;
    case LIBUSB_ERROR_PIPE: return EPIPE;
    case LIBUSB_ERROR_INTERRUPTED: return EINTR;
    case LIBUSB_ERROR_NO_MEM: return ENOMEM;
    case LIBUSB_ERROR_NOT_SUPPORTED: return ENOSYS;
    default: return EIO;
    }
}

std::unique_ptr<UpoTransport> MakeLibusbUpoTransport(std::vector<UsbId> ids)
{
    libusb_context* context = nullptr;
    const int rc = libusb_init(&context);
    if (rc != 0) {
        Record(rc);
        return nullptr;
    }
    return std::make_unique<LibusbUpoTransport>(context, std::move(ids));
}

std::string ReceiverIdsFile(const char* xdgConfigHome, const char* home)
{
    std::string folder = SerialPortsFolder(xdgConfigHome, home);
    if (folder.empty())
        return {};
    folder.erase(folder.rfind('/'));  // the program's folder, beside its ports
    return folder + "/receiver-ids";
}

std::vector<UsbId> ReadReceiverIds(const std::string& file)
{
    // A few lines of ids; only a regular file is read: a FIFO put there would hold the
    // start-up for good, and a link to a device would never end.
    constexpr std::size_t kLargestList = 64 * 1024;
    if (file.empty())
        return {};
    try {
        return ParseReceiverIds(ReadRegularFile(file, kLargestList));
    } catch (const StationError&) {
        return {};  // no list to be read: as without one
    }
}

std::unique_ptr<UpoTransport> MakeLibusbUpoTransport()
{
    return MakeLibusbUpoTransport(ReadReceiverIds(ReceiverIdsFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))));
}

std::unique_ptr<UpoTransport> MakeStationUpoTransport()
{
    std::unique_ptr<UpoTransport> transport = MakeLibusbUpoTransport();
    if (!transport)
        transport = std::make_unique<NoUpoTransport>(LastSystemError());
    return transport;
}
