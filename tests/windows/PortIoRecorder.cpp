// A stand-in for the port driver's library, for the tests of the Windows port driver
// under wine: it exports DlPortReadPortUchar and DlPortWritePortUchar as DLPortIO.dll and
// inpoutx64.dll do, touches no port, and writes every access as one line to the file
// TESTPN_PORT_RECORD names ("W 378 00" for a write, "R 379 7F" for a read, hexadecimal
// addresses and bytes in capitals). Every read answers kReadValue. Built without
// PORTIO_RECORDER_WRITE it exports the read alone, as a library of the wrong kind would.
#include <windows.h>

namespace {

constexpr UCHAR kReadValue = 0x7F;

// Appends one line; each is written whole, so a program that ends abruptly leaves every
// access it made in the file.
void Record(char kind, ULONG port, UCHAR value)
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"TESTPN_PORT_RECORD", path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return;
    const HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const char* digits = "0123456789ABCDEF";
    char line[] = {kind, ' ', digits[(port >> 8) & 0xF], digits[(port >> 4) & 0xF], digits[port & 0xF], ' ',
                   digits[(value >> 4) & 0xF], digits[value & 0xF], '\n'};
    DWORD written = 0;
    ::WriteFile(file, line, sizeof line, &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace

extern "C" {

UCHAR WINAPI DlPortReadPortUchar(ULONG port)
{
    Record('R', port, kReadValue);
    return kReadValue;
}

#ifdef PORTIO_RECORDER_WRITE
void WINAPI DlPortWritePortUchar(ULONG port, UCHAR value)
{
    Record('W', port, value);
}
#endif

}  // extern "C"
