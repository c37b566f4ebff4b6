#include "RegularFile.h"

#include "StationError.h"
#include "SystemError.h"
#include "WideText.h"

#include <algorithm>
#include <string_view>
#include <windows.h>

namespace {

const char* const kFolderText = "Указанный путь ведет к папке, а не к файлу.";
const char* const kDeviceText = "Указанный путь ведет к устройству или каналу, а не к файлу.";

[[noreturn]] void Refuse(const std::string& reason)
{
    throw StationError(reason);
}

[[noreturn]] void RefuseLastError()
{
    Refuse(SystemErrorText(static_cast<int>(::GetLastError())));
}

// Closes the handle on every way out.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { ::CloseHandle(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Names of the device namespace (COM1, NUL, \\.\pipe\...): opening one may already do
// something to the device (a serial line raises DTR), so they are not even opened.
bool NamesADevice(const std::wstring& path)
{
    wchar_t full[MAX_PATH + 8] = {};
    const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH + 8, full, nullptr);
    if (length == 0 || length >= MAX_PATH + 8)
        return false;
    return std::wstring_view(full, length).starts_with(L"\\\\.\\");
}

}  // namespace

std::string ReadRegularFile(const std::string& path, std::size_t limit)
{
    const std::wstring name = WideFromUtf8(path);
    if (name.empty()) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        RefuseLastError();
    }
    if (NamesADevice(name))
        Refuse(kDeviceText);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        RefuseLastError();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        Refuse(kFolderText);

    // The name may have changed since; what counts is what was opened.
    const HANDLE opened = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        RefuseLastError();
    const Handle file(opened);
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        Refuse(kDeviceText);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info))
        RefuseLastError();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        Refuse(kFolderText);

    std::string contents;
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > 0)
        contents.reserve(static_cast<std::size_t>(std::min<unsigned long long>(size, limit)));
    char buffer[64 * 1024];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr))
            RefuseLastError();
        if (n == 0)
            break;
        // Counted on what arrives: a file may grow while it is read.
        if (n > limit - contents.size())
            Refuse(FileTooLargeText(limit));
        contents.append(buffer, n);
    }
    return contents;
}
