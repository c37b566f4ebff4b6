#include "RegularFile.h"

#include "StationError.h"
#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Refuse(const std::string& reason)
{
    throw StationError(reason);
}

[[noreturn]] void RefuseKind(mode_t mode)
{
    if (S_ISDIR(mode))
        Refuse(SystemErrorText(EISDIR));
    Refuse("Указанный путь ведет к устройству или каналу, а не к файлу.");
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string ReadRegularFile(const std::string& path, std::size_t limit)
{
    // A look at the name first: opening a device may already do something to it (a
    // serial line raises DTR), so a name that is no regular file is not even opened.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        Refuse(SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        RefuseKind(info.st_mode);

    // The name may have changed since; what counts is what was opened. O_NONBLOCK keeps
    // the opening of a FIFO from waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        Refuse(SystemErrorText(errno));
    const Descriptor file(fd);
    if (::fstat(fd, &info) != 0)
        Refuse(SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        RefuseKind(info.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        Refuse(SystemErrorText(errno));

    std::string contents;
    if (info.st_size > 0)
        contents.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Refuse(SystemErrorText(errno));
        }
        // Counted on what arrives: a file may grow while it is read, and some files
        // report a size of 0.
        if (static_cast<std::size_t>(n) > limit - contents.size())
            Refuse(FileTooLargeText(limit));
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    return contents;
}
