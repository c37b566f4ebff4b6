#include "AppendFile.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

[[noreturn]] void Refuse(int code)
{
    throw StationError(SystemErrorText(code));
}

void WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Refuse(errno);
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void AppendToFile(const std::string& path, std::string_view text, std::string_view header)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec)
        Refuse(SystemErrorFromCode(ec));

    // A new file is created exclusively, so only its creator writes the header.
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }
    if (fd < 0)
        Refuse(errno);
    try {
        std::string record;
        if (created)
            record.append(header);
        record.append(text);
        WriteAll(fd, record);
        if (::fdatasync(fd) != 0 && errno != EINVAL)
            Refuse(errno);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR)
        Refuse(errno);
}
