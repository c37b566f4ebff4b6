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
    HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    if (::SetFilePointerEx(file, size, nullptr, FILE_BEGIN))
        ::SetEndOfFile(file);
    ::CloseHandle(file);
}

HANDLE OpenForAppend(const std::wstring& name, DWORD disposition)
{
    // Append access alone makes every write go to the end, as O_APPEND does; reading the
    // attributes gives the size to cut back to, and read access lets the writers' lock be
    // taken (WritersLock below). Every kind of sharing is allowed: another
    // station appending, a reader, and the move that puts a new month's file in place,
    // whose handle on that file holds delete access for a moment.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // A program that holds the file without sharing writes (a virus scanner looking at a
    // new file, a copy in progress) is waited for a little before the record is refused;
    // one that keeps it so (a spreadsheet with the file open) leaves the record to wait.
    constexpr int attempts = 20;
    constexpr DWORD pause_ms = 25;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        file = ::CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | FILE_READ_DATA, share, nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION)
            break;
        if (attempt + 1 < attempts)
            ::Sleep(pause_ms);
    }
    return file;
}

// The writers of one file take turns: each holds this lock from reading the file's size
// to the end of its write (and its cutting back). An append handle alone does not keep two
// writers' records apart everywhere (a network share, wine), and a record cut back must
// not take another writer's record after it along. The lock is on one byte far past any
// real end of the file, so readers and the file's contents are never in its way.
class WritersLock {
public:
    explicit WritersLock(HANDLE file) : file_(file)
    {
        // A writer holds the lock for one record; one that seems to hold it for seconds
        // is not waited for without end, and the record waits in its turn.
        constexpr int attempts = 200;
        constexpr DWORD pause_ms = 25;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            OVERLAPPED at = Place();
            if (::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
                locked_ = true;
                return;
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING)
                throw StationError(SystemErrorText(static_cast<int>(error)));
            ::Sleep(pause_ms);
        }
        throw StationError(SystemErrorText(ERROR_LOCK_VIOLATION));
    }
    ~WritersLock()
    {
        if (locked_) {
            OVERLAPPED at = Place();
            ::UnlockFileEx(file_, 0, 1, 0, &at);
        }
    }
    WritersLock(const WritersLock&) = delete;
    WritersLock& operator=(const WritersLock&) = delete;

private:
    static OVERLAPPED Place()
    {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(kAppendWritersLockOffset & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(kAppendWritersLockOffset >> 32);
        return at;
    }

    HANDLE file_;
    bool locked_ = false;
};

// Whether the file ends in `lineEnd`; a file that cannot be read back is taken as it is.
bool EndsWith(HANDLE file, LARGE_INTEGER size, std::string_view lineEnd)
{
    if (size.QuadPart <= 0 || lineEnd.empty())
        return true;
    const auto want = static_cast<LONGLONG>(lineEnd.size());
    if (size.QuadPart < want)
        return false;
    const auto offset = static_cast<ULONGLONG>(size.QuadPart - want);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    char tail[2] = {};
    DWORD got = 0;
    if (!::ReadFile(file, tail, static_cast<DWORD>(lineEnd.size()), &got, &at) || got != lineEnd.size())
        return true;
    return std::string_view(tail, lineEnd.size()) == lineEnd;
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

    // The handle is closed on every way out, after the writers' lock is let go.
    struct Closer {
        HANDLE file;
        ~Closer() { ::CloseHandle(file); }
    } closer{file};
    WritersLock turn(file);
    LARGE_INTEGER before{};
    if (!::GetFileSizeEx(file, &before))
        RefuseLastError();
    // A file that ends in half a line gets the line ended first (AppendFile.h).
    const std::string_view lineEnd = LineEndOf(text);
    if (!EndsWith(file, before, lineEnd))
        record.insert(0, lineEnd);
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
    if (!whole) {
        // A record reaches the file whole or not at all, as on POSIX. (A file this call
        // created has no header, so one cut back to nothing stays as it is.)
        CutBack(name, before);
        throw StationError(SystemErrorText(static_cast<int>(error)));
    }
    if (!::FlushFileBuffers(file))
        RefuseLastError();
    // A new file's name needs no sync of its own here: Windows offers none for a folder,
    // and NTFS journals the folder's entries itself.
}
