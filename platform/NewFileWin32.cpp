/*
 * Puts a file in place in two steps: the contents are written and flushed under an unused
 * temporary name, then a move gives the file its final name, either refusing or replacing an
 * existing one. The move takes the name the write step handed back, so it may follow only a write
 * that returned 0. Names are converted from UTF-8 for each system call, and failures come back as
 * system error codes.
 */
#include "NewFile.h"

#include "SystemError.h"
#include "Utf8Path.h"
#include "WideText.h"

#include <atomic>
#include <filesystem>
#include <windows.h>

namespace {

int LastError()
{
    return static_cast<int>(::GetLastError());
}

}  // namespace

int CreateFolders(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(folder), ec);
    return ec ? SystemErrorFromCode(ec) : 0;
}

int WriteTemporaryFile(const std::string& folder, const std::string& contents, std::string& temporary)
{
    // A name of this process and a counter; CREATE_NEW takes the next one when another
    // station on the same folder took it first.
    static std::atomic<unsigned> counter{0};
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 1000 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder + "\\eeprom-" + std::to_string(::GetCurrentProcessId()) + "-" +
                    std::to_string(counter++) + ".tmp";
        file = ::CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is worth another try; a missing folder, say, would fail under the next
        // name too. The caller then gets the folder's name, as no file exists to report.
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
            const int error = LastError();
            temporary = folder;
            return error;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        temporary = folder;
        return ERROR_FILE_EXISTS;
    }
    int error = 0;
    std::size_t done = 0;
    while (error == 0 && done < contents.size()) {
        DWORD written = 0;
        // WriteFile counts in a DWORD, so the size is capped at 1 MiB before the cast: 2,500,000
        // bytes go out as 1,048,576 twice and then 402,848.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size() - done, 1u << 20));
        if (!::WriteFile(file, contents.data() + done, chunk, &written, nullptr))
            error = LastError();
        done += written;
    }
    if (error == 0 && !::FlushFileBuffers(file))
        error = LastError();
    // The file was opened without sharing, so it must be closed before DeleteFileW can remove it.
    // An earlier error is kept over one from closing.
    if (!::CloseHandle(file) && error == 0)
        error = LastError();
    if (error != 0)
        ::DeleteFileW(WideFromUtf8(temporary).c_str());
    return error;
}

int PlaceUnderNewName(const std::string& temporary, const std::string& path)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
    if (::MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(path).c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    return LastError();
}

int ReplaceWithFile(const std::string& temporary, const std::string& path)
{
    // MOVEFILE_COPY_ALLOWED is not given, so a move to another volume fails instead of becoming a
    // copy that readers could see half done.
    if (::MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(path).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return LastError();
}

bool NameTaken(int code)
{
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
}

void RemoveFile(const std::string& path)
{
    ::DeleteFileW(WideFromUtf8(path).c_str());
}

int RemoveFileIfPresent(const std::string& path)
{
    if (::DeleteFileW(WideFromUtf8(path).c_str()))
        return 0;
    const int error = LastError();
    // A missing parent folder also means there is no file to remove.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

std::string CreatePrivateTempFolder(const std::string& prefix)
{
    // The user's own temporary folder is private to the user already.
    wchar_t base[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH)
        return {};
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // GetTempPathW ends its path with a backslash, so none is added before the prefix.
        const std::string folder = Utf8FromWide(base) + prefix + "-" + std::to_string(::GetCurrentProcessId()) +
                                   "-" + std::to_string(counter++);
        if (::CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr))
            return folder;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}
