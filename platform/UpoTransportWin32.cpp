#include "UpoTransport.h"

#include "UpoUsbDescriptors.h"
#include "WideText.h"

#include <windows.h>
// After windows.h: SetupAPI and the RPC runtime build on its types.
#include <rpc.h>
#include <setupapi.h>

#include <cstring>
#include <string>

namespace {

bool Fail()
{
    SetLastSystemError(static_cast<int>(::GetLastError()));
    return false;
}

HANDLE AsHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The receivers on Windows: the present devices that expose the receiver's
// device-interface class, in the order SetupAPI lists them. Each Locate takes a fresh
// list, so a receiver plugged in or out between two tests is seen as it is now.
class Win32UpoTransport final : public UpoTransport {
public:
    bool Locate(std::size_t index, UpoDevicePath& path) override
    {
        GUID guid{};
        std::string guidText(kReceiverInterfaceGuid);
        if (::UuidFromStringA(reinterpret_cast<RPC_CSTR>(guidText.data()), &guid) != RPC_S_OK)
            return Fail();
        HDEVINFO set = ::SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (set == INVALID_HANDLE_VALUE)
            return Fail();

        SP_DEVICE_INTERFACE_DATA item{};
        item.cbSize = sizeof item;
        bool ok = ::SetupDiEnumDeviceInterfaces(set, nullptr, &guid, static_cast<DWORD>(index), &item) != FALSE;
        if (!ok) {
            Fail();  // ERROR_NO_MORE_ITEMS past the last receiver
            ::SetupDiDestroyDeviceInfoList(set);
            return false;
        }

        // The detail record (its fixed part, then the path) in a buffer of the path's
        // size. A path longer than that is refused rather than cut: a cut path would
        // open some other device or none.
        alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_W) unsigned char record[kUpoDevicePathSize]{};
        DWORD required = 0;
        ::SetupDiGetDeviceInterfaceDetailW(set, &item, nullptr, 0, &required, nullptr);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(record);
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (required > sizeof record) {
            ::SetupDiDestroyDeviceInfoList(set);
            SetLastSystemError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        ok = ::SetupDiGetDeviceInterfaceDetailW(set, &item, detail, sizeof record, nullptr, nullptr) != FALSE;
        if (!ok)
            Fail();
        ::SetupDiDestroyDeviceInfoList(set);
        if (!ok)
            return false;

        // The record ends with a zero in its buffer (cleared above), so the path is a
        // whole text; device paths are plain ASCII, so the UTF-8 form is no longer.
        const std::string text = Utf8FromWide(detail->DevicePath);
        if (text.size() >= path.text.size()) {
            SetLastSystemError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        path.text.fill('\0');
        std::memcpy(path.text.data(), text.data(), text.size());
        return true;
    }

    std::intptr_t Open(const UpoDevicePath& path) override
    {
        // Synchronous, shared for reading only: no other program writes to an open receiver.
        HANDLE handle = ::CreateFileW(WideFromUtf8(path.text.data()).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            Fail();
            return kNoHandle;
        }
        return reinterpret_cast<std::intptr_t>(handle);
    }

    bool Read(std::intptr_t handle, std::span<std::uint8_t, kUpoPacketSize> buffer, std::size_t& count) override
    {
        DWORD done = 0;
        const bool ok = ::ReadFile(AsHandle(handle), buffer.data(), static_cast<DWORD>(buffer.size()), &done, nullptr);
        count = done;
        return ok || Fail();
    }

    bool Write(std::intptr_t handle, std::span<const std::uint8_t, kUpoPacketSize> packet, std::size_t& count) override
    {
        DWORD done = 0;
        const bool ok = ::WriteFile(AsHandle(handle), packet.data(), static_cast<DWORD>(packet.size()), &done, nullptr);
        count = done;
        return ok || Fail();
    }

    void Close(std::intptr_t handle) override
    {
        if (handle != kNoHandle)
            ::CloseHandle(AsHandle(handle));
    }
};

}  // namespace

std::unique_ptr<UpoTransport> MakeStationUpoTransport()
{
    return std::make_unique<Win32UpoTransport>();
}
