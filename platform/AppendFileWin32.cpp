#include "AppendFile.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "platform/WideText.h"

#include <atomic>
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

HANDLE OpenForAppend(const std::wstring& name, DWORD disposition)
{
    // Append access alone makes every write go to the end, as O_APPEND does; reading the
    // attributes gives the size to cut back to.
    return ::CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool NameTaken(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// Puts a new file with `contents` at `target` in one step: the contents are written and
// flushed under a temporary name in the same folder, then moved to `target` without
// replacing anything. False when another writer's file took the name first.
bool CreateWhole(const std::filesystem::path& target, std::string_view contents)
{
    // ".<name>.<pid>.<n>.tmp", unique among the writers of the folder; one left behind by
    // a crash is stepped over.
    static std::atomic<unsigned> serial{0};
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12's optimiser warns wrongly about L"." + string.
        std::wstring name = L".";
        name += target.filename().wstring();
        name += L'.';
        name += std::to_wstring(::GetCurrentProcessId());
        name += L'.';
        name += std::to_wstring(serial.fetch_add(1));
        name += L".tmp";
        temporary = (target.parent_path() / name).wstring();
        file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = file == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
        if (file == INVALID_HANDLE_VALUE && !NameTaken(error))
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        throw StationError(SystemErrorText(static_cast<int>(error)));

    DWORD written = 0;
    bool ok = ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    if (!ok) {
        error = ::GetLastError();
    } else if (written != contents.size()) {
        ok = false;
        error = ERROR_DISK_FULL;  // a short write without a reason of its own
    }
    if (ok && !::FlushFileBuffers(file)) {
        ok = false;
        error = ::GetLastError();
    }
    ::CloseHandle(file);
    if (!ok) {
        ::DeleteFileW(temporary.c_str());
        throw StationError(SystemErrorText(static_cast<int>(error)));
    }

    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (::MoveFileExW(temporary.c_str(), target.wstring().c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    error = ::GetLastError();
    ::DeleteFileW(temporary.c_str());
    if (NameTaken(error))
        return false;
    throw StationError(SystemErrorText(static_cast<int>(error)));
}

}  // namespace

void AppendToFile(const std::string& path, std::string_view text, std::string_view header)
{
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(path).parent_path(), ec);
    if (ec)
        throw StationError(SystemErrorText(SystemErrorFromCode(ec)));

    const std::wstring name = WideFromUtf8(path);
    bool created = false;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (header.empty()) {
        // A file without a header (the day's log) is created exclusively by its first line.
        file = OpenForAppend(name, CREATE_NEW);
        created = file != INVALID_HANDLE_VALUE;
        if (!created && NameTaken(::GetLastError()))
            file = OpenForAppend(name, OPEN_EXISTING);
    } else {
        // A file with a header is created whole, header and text in one step, so nobody
        // ever finds it without its header; when another writer created it first, this
        // text is appended to its file.
        file = OpenForAppend(name, OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
            std::string whole(header);
            whole.append(text);
            if (CreateWhole(PathFromUtf8(path), whole))
                return;
            file = OpenForAppend(name, OPEN_EXISTING);
        }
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
