#include "AppendFile.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "platform/WideText.h"

#include <filesystem>
#include <string>

#include <windows.h>

namespace {

[[noreturn]] void RefuseLastError()
{
    throw StationError(SystemErrorText(static_cast<int>(::GetLastError())));
}

// Cuts the file back to `size` through a handle of its own: the append handle may only
// add to the file, never shorten it.
void CutBack(const std::wstring& name, LARGE_INTEGER size)
{
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    if (::SetFilePointerEx(file, size, nullptr, FILE_BEGIN))
        ::SetEndOfFile(file);
    ::CloseHandle(file);
}

}  // namespace

void AppendToFile(const std::string& path, std::string_view text, std::string_view header)
{
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(path).parent_path(), ec);
    if (ec)
        throw StationError(SystemErrorText(SystemErrorFromCode(ec)));

    // A new file is created exclusively, so only its creator writes the header. Append
    // access alone makes every write go to the end, as O_APPEND does; reading the
    // attributes gives the size to cut back to.
    const std::wstring name = WideFromUtf8(path);
    const DWORD access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES;
    bool created = true;
    HANDLE file = ::CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
        created = false;
        file = ::CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE)
        RefuseLastError();

    std::string record;
    if (created)
        record.append(header);
    record.append(text);
    LARGE_INTEGER before{};
    if (!::GetFileSizeEx(file, &before)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        throw StationError(SystemErrorText(static_cast<int>(error)));
    }
    DWORD error = ERROR_SUCCESS;
    DWORD written = 0;
    bool whole = ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    if (!whole) {
        error = ::GetLastError();
    } else if (written != record.size()) {
        // A short write without a reason of its own: the disk took no more.
        whole = false;
        error = ERROR_DISK_FULL;
    }
    bool ok = whole;
    if (ok && !::FlushFileBuffers(file)) {
        ok = false;
        error = ::GetLastError();
    }
    ::CloseHandle(file);
    if (!whole) {
        // A record reaches the file whole or not at all, as on POSIX; a file this call
        // created and left empty goes again, so the next record writes the header.
        if (created && before.QuadPart == 0)
            ::DeleteFileW(name.c_str());
        else
            CutBack(name, before);
    }
    // A new file's name needs no sync of its own here: Windows offers none for a folder,
    // and NTFS journals the folder's entries itself.
    if (!ok)
        throw StationError(SystemErrorText(static_cast<int>(error)));
}
