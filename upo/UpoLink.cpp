// Finding, opening and closing the receiver, and the packets themselves.
#include "UpoLink.h"

#include "core/Settings.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"

#include <cerrno>

namespace {

constexpr int kReplyReads = 5;
constexpr std::uint32_t kReplyPauseMs = 50;

// Closes a device that was opened here unless it is handed on.
class DeviceGuard {
public:
    DeviceGuard(UpoTransport& transport, std::intptr_t handle) : transport_(transport), handle_(handle) {}
    // Two guards on one handle would close it twice, hence no copies.
    DeviceGuard(const DeviceGuard&) = delete;
    DeviceGuard& operator=(const DeviceGuard&) = delete;
    ~DeviceGuard()
    {
        if (handle_ != kInvalidHandle)
            transport_.Close(handle_);
    }
    std::intptr_t Release()
    {
        const std::intptr_t handle = handle_;
        handle_ = kInvalidHandle;
        return handle;
    }
    // Release empties the guard before the transport is called, so the destructor that follows
    // doesn't close the device again. The guard must still hold a handle.
    void Close()
    {
        transport_.Close(Release());
    }

private:
    UpoTransport& transport_;
    std::intptr_t handle_;
};

}  // namespace

// No data is an ordinary result (false), which lets callers poll; only a failed transfer throws.
// The error text is fetched once, so the log and the exception agree.
bool UpoLink::UpoRead(std::intptr_t handle, UpoPacket& buffer)
{
    std::size_t count = 0;
    if (!transport_.Read(handle, buffer, count)) {
        const std::string text = "Ошибка чтения: " + transport_.LastErrorText();
        shell_.LogLine(text);
        throw StationError(text);
    }
    return count > 0;
}

bool UpoLink::UpoWrite(std::intptr_t handle, const UpoPacket& packet)
{
    std::size_t count = 0;
    if (!transport_.Write(handle, packet, count)) {
        const std::string text = "Ошибка записи: " + transport_.LastErrorText();
        shell_.LogLine(text);
        throw StationError(text);
    }
    return count > 0;
}

// The caller owns the returned handle and must close it. serialNumber is written only on success.
// From the guard onwards, every early return or exception closes the device.
std::intptr_t UpoLink::UpoFindDevice(std::size_t index, std::uint32_t& serialNumber)
{
    // The reason logged when this device is given up must be this search's own: an
    // error left over from an earlier operation would be shown after a wrong or a
    // missing answer, where nothing of the system failed.
    SetLastSystemError(0);
    UpoDevicePath path;
    if (!transport_.Locate(index, path))
        return kInvalidHandle;
    const std::intptr_t handle = transport_.Open(path);
    if (handle == kInvalidHandle)
        return kInvalidHandle;
    DeviceGuard guard(transport_, handle);

    // Whatever the receiver still had to say from before is not an answer to us.
    UpoPacket buffer{};
    int drained = 0;
    while (UpoRead(handle, buffer)) {
        shell_.LogLine("Холостое чтение вернуло данные");
        // Ends at the 1000th stale packet; otherwise the loop runs until a read brings nothing.
        if (++drained == kUpoDrainLimit) {
            shell_.LogLine(kUpoNeverQuiet);
            // UpoOpen logs the transport's last error after a failed search, so this case is given
            // an I/O error in place of the zero set at the start.
            SetLastSystemError(SystemErrorFromErrno(EIO));
            return kInvalidHandle;
        }
    }

    const UpoPacket probe = Request(upo::kIdentify);
    if (!UpoWrite(handle, probe)) {
        guard.Close();
        throw StationError("Ошибка записи команды");
    }
    buffer.fill(0);
    for (int read = 0; read < kReplyReads; ++read) {
        if (UpoRead(handle, buffer)) {
            // The first packet that arrives decides: a wrong code ends the attempt without using
            // the remaining reads.
            if (buffer[0] != upo::kIdentity) {
                shell_.LogLine("Неправильный ответ");
                return kInvalidHandle;
            }
            // Assembled lowest byte first: bytes 78 56 34 12 (hexadecimal) give 0x12345678. The
            // casts widen each byte before shifting, so a high top byte doesn't reach a sign bit.
            serialNumber = static_cast<std::uint32_t>(buffer[4]) | static_cast<std::uint32_t>(buffer[5]) << 8 |
                           static_cast<std::uint32_t>(buffer[6]) << 16 | static_cast<std::uint32_t>(buffer[7]) << 24;
            return guard.Release();
        }
        clock_.Sleep(kReplyPauseMs);
    }
    shell_.LogLine("Ответ не получен");
    return kInvalidHandle;
}

// Text that is no valid number reads as 0, so the search then looks for serial number 0.
void UpoLink::UpoOpen()
{
    const std::int32_t configured = UpoConfiguredNumber(shell_.Settings().EdRQNum);
    shell_.LogLine("Серийный номер УПО  " + std::to_string(configured));
    // The old receiver is closed before the search. If the search fails, FUpoHandle is left at
    // kInvalidHandle, not at a closed handle.
    UpoClose();
    for (std::size_t index = 0;; ++index) {
        shell_.LogLine("Смотрю устройство " + std::to_string(index));
        std::uint32_t serialNumber = 0;
        const std::intptr_t handle = UpoFindDevice(index, serialNumber);
        if (handle == kInvalidHandle) {
            // The search ends here, whatever the cause: a receiver further on is not tried.
            shell_.LogLine(transport_.LastErrorText());
            shell_.LogLine("Не удалось открыть УПО");
            throw StationError("Не удалось открыть УПО");
        }
        // Compared as unsigned 32-bit values, so a configured -1 matches the serial number
        // 4294967295.
        if (serialNumber == static_cast<std::uint32_t>(configured)) {
            // Ownership passes to the shared state here; UpoClose gives the handle back.
            state_.FUpoHandle = handle;
            shell_.LogLine("Открыл УПО (" + std::to_string(index) + ")");
            return;
        }
        transport_.Close(handle);
    }
}

// FUpoHandle is neither used nor changed. A StationError from a failed read or write passes
// through to the caller, and the numbers gathered so far are lost.
std::vector<std::uint32_t> UpoLink::UpoSerialNumbers()
{
    std::vector<std::uint32_t> numbers;
    for (std::size_t index = 0;; ++index) {
        std::uint32_t serialNumber = 0;
        const std::intptr_t handle = UpoFindDevice(index, serialNumber);
        if (handle == kInvalidHandle)
            return numbers;
        transport_.Close(handle);
        numbers.push_back(serialNumber);
    }
}

// May be called repeatedly: resetting the handle turns the next call into a no-op.
void UpoLink::UpoClose()
{
    if (state_.FUpoHandle == kInvalidHandle)
        return;
    transport_.Close(state_.FUpoHandle);
    shell_.LogLine("УПО закрыто");
    state_.FUpoHandle = kInvalidHandle;
}

UpoPacket UpoLink::Request(std::uint8_t code)
{
    // The braces zero the whole block, which the packet format requires of unused bytes.
    UpoPacket packet{};
    packet[0] = code;
    return packet;
}
