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

}  // namespace

void AppendToFile(const std::string& path, std::string_view text, std::string_view header)
{
    std::error_code ec;
    std::filesystem::create_directories(PathFromUtf8(path).parent_path(), ec);
    if (ec)
        throw StationError(SystemErrorText(SystemErrorFromCode(ec)));

    // A new file is created exclusively, so only its creator writes the header. Append
    // access alone makes every write go to the end, as O_APPEND does.
    const std::wstring name = WideFromUtf8(path);
    bool created = true;
    HANDLE file = ::CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
        created = false;
        file = ::CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE)
        RefuseLastError();

    std::string record;
    if (created)
        record.append(header);
    record.append(text);
    DWORD written = 0;
    const bool ok = ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
                    written == record.size() && ::FlushFileBuffers(file);
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (!ok)
        throw StationError(SystemErrorText(static_cast<int>(error)));
}
