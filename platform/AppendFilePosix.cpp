#include "AppendFile.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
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

// A record reaches the file whole or not at all: when the disk fills or the file may
// grow no further half way through, what did get written is cut off again, so the file
// never ends in half a line that the next record would be glued onto.
void WriteWholeOrNothing(int fd, std::string_view text)
{
    struct stat before{};
    if (::fstat(fd, &before) != 0)
        Refuse(errno);
    try {
        WriteAll(fd, text);
    } catch (...) {
        while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
        }
        throw;
    }
}

// The file's name in its folder reaches the disk too, not only its contents; otherwise
// a power cut right after the first record of a day could lose the whole file.
void SyncFolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Refuse(errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL)
        Refuse(error);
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
        WriteWholeOrNothing(fd, record);
        if (::fdatasync(fd) != 0 && errno != EINVAL)
            Refuse(errno);
    } catch (...) {
        // A file this call created and left empty goes again, so the next record creates
        // it anew with its header instead of finding an empty file and writing none.
        struct stat now{};
        if (created && ::fstat(fd, &now) == 0 && now.st_size == 0)
            ::unlink(path.c_str());
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR)
        Refuse(errno);
    if (created)
        SyncFolderOf(path);
}
