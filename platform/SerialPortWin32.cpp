#include "SerialPortWin32.h"

#include "SystemError.h"
#include "WideText.h"

#include <windows.h>

namespace {

bool Fail()
{
    SetLastSystemError(static_cast<int>(::GetLastError()));
    return false;
}

// A modem line the device has no driver support for (a virtual port, a port mapped to a
// pseudo-terminal) is not the device's failure.
bool LineMissing(DWORD error)
{
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER;
}

class Win32SerialPort final : public SerialPort {
public:
    explicit Win32SerialPort(HANDLE handle) : handle_(handle) {}
    ~Win32SerialPort() override { ::CloseHandle(handle_); }
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    bool ApplySettings(const SerialLineSettings& settings) override
    {
        // The whole record is ours: nothing is taken over from the port's last user.
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        dcb.BaudRate = settings.BaudRate;
        dcb.fBinary = TRUE;
        dcb.fParity = settings.Parity == SerialParity::None ? FALSE : TRUE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        // The first line error (a framing error after a rate mismatch) fails every
        // further read and write, so it is never mistaken for data.
        dcb.fAbortOnError = TRUE;
        dcb.XonLim = 0;
        dcb.XoffLim = 0;
        dcb.ByteSize = settings.DataBits;
        dcb.Parity = settings.Parity == SerialParity::Odd    ? ODDPARITY
                     : settings.Parity == SerialParity::Even ? EVENPARITY
                                                             : NOPARITY;
        dcb.StopBits = settings.StopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
        return ::SetCommState(handle_, &dcb) ? true : Fail();
    }

    bool SetDtr(bool active) override { return Escape(active ? SETDTR : CLRDTR); }
    bool SetRts(bool active) override { return Escape(active ? SETRTS : CLRRTS); }

    bool ApplyTimeouts(const SerialTimeouts& timeouts) override
    {
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = timeouts.ReadIntervalMs;
        t.ReadTotalTimeoutMultiplier = timeouts.ReadPerByteMs;
        t.ReadTotalTimeoutConstant = timeouts.ReadConstantMs;
        t.WriteTotalTimeoutMultiplier = timeouts.WritePerByteMs;
        t.WriteTotalTimeoutConstant = timeouts.WriteConstantMs;
        return ::SetCommTimeouts(handle_, &t) ? true : Fail();
    }

    bool Write(std::span<const std::uint8_t> data, std::size_t& written) override
    {
        written = 0;
        DWORD count = 0;
        if (!::WriteFile(handle_, data.data(), static_cast<DWORD>(data.size()), &count, nullptr))
            return Fail();
        written = count;
        return true;
    }

    bool Read(std::span<std::uint8_t> buffer, std::size_t& received) override
    {
        received = 0;
        DWORD count = 0;
        if (!::ReadFile(handle_, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr))
            return Fail();
        received = count;
        return true;
    }

private:
    bool Escape(DWORD function)
    {
        if (::EscapeCommFunction(handle_, function))
            return true;
        const DWORD error = ::GetLastError();
        if (LineMissing(error))
            return true;
        SetLastSystemError(static_cast<int>(error));
        return false;
    }

    HANDLE handle_;
};

}  // namespace

std::unique_ptr<SerialPort> Win32SerialPortFactory::Open(const std::string& name)
{
    // "COM1" and every other bare name is a device of the system's namespace; a name
    // that already says where it lives (\\.\COM12, \\?\...) is taken as it is.
    const std::string path = name.rfind("\\\\", 0) == 0 ? name : "\\\\.\\" + name;
    const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Fail();
        return nullptr;
    }
    return std::make_unique<Win32SerialPort>(handle);
}

std::unique_ptr<SerialPortFactory> MakeStationSerialPorts()
{
    return std::make_unique<Win32SerialPortFactory>();
}
