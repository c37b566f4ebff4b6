#include "AppendFile.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <atomic>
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

// The writers of one file take turns: each holds this lock from reading the file's size
// to the end of its write and any cutting back, so a record cut back never takes another
// station's record, appended in between, along with it. The lock is on one byte far past
// any real end of the file (the same byte on every platform), so readers and a share's
// server, which may enforce byte-range locks, never meet it. Locks of the open file itself
// keep two threads of one program apart too, where the system has them.
class WritersLock {
public:
    explicit WritersLock(int fd) : fd_(fd)
    {
        // A writer holds the lock for one record; one that seems to hold it for seconds is
        // not waited for without end, and the record waits in its turn.
        constexpr int attempts = 200;
        constexpr useconds_t pause_us = 25'000;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            struct flock at = Place(F_WRLCK);
            if (::fcntl(fd_, kSetLock, &at) == 0) {
                locked_ = true;
                return;
            }
            if (errno == EINTR)
                continue;
            // A file system that keeps no locks (some shares) is written as it is.
            if (errno != EAGAIN && errno != EACCES)
                return;
            ::usleep(pause_us);
        }
        Refuse(EWOULDBLOCK);
    }
    ~WritersLock()
    {
        if (locked_) {
            struct flock at = Place(F_UNLCK);
            ::fcntl(fd_, kSetLock, &at);
        }
    }
    WritersLock(const WritersLock&) = delete;
    WritersLock& operator=(const WritersLock&) = delete;

private:
#ifdef F_OFD_SETLK
    static constexpr int kSetLock = F_OFD_SETLK;
#else
    static constexpr int kSetLock = F_SETLK;
#endif

    static struct flock Place(short type)
    {
        struct flock at{};
        at.l_type = type;
        at.l_whence = SEEK_SET;
        at.l_start = kAppendWritersLockOffset;
        at.l_len = 1;
        return at;
    }

    int fd_;
    bool locked_ = false;
};

// Whether the file ends in `lineEnd`; a file that cannot be read back is taken as it is.
bool EndsWith(int fd, off_t size, std::string_view lineEnd)
{
    if (size <= 0 || lineEnd.empty())
        return true;
    const auto want = static_cast<off_t>(lineEnd.size());
    if (size < want)
        return false;
    char tail[2] = {};
    if (::pread(fd, tail, lineEnd.size(), size - want) != want)
        return true;
    return std::string_view(tail, lineEnd.size()) == lineEnd;
}

// A record reaches the file whole or not at all: when the disk fills or the file may
// grow no further half way through, what did get written is cut off again, so the file
// never ends in half a line that the next record would be glued onto. A file that ends in
// half a line all the same (a power cut, a program killed while it wrote) gets the line
// ended first: the torn line stays one bad line, and this record a whole one of its own.
void WriteWholeOrNothing(int fd, std::string_view text)
{
    const WritersLock turn(fd);
    struct stat before{};
    if (::fstat(fd, &before) != 0)
        Refuse(errno);
    const std::string_view lineEnd = LineEndOf(text);
    std::string mended;
    if (!EndsWith(fd, before.st_size, lineEnd)) {
        // Built by size and copy: GCC 12's optimiser warns wrongly about an overlap in
        // assign and append of two views.
        mended.resize(lineEnd.size() + text.size());
        std::copy(lineEnd.begin(), lineEnd.end(), mended.begin());
        std::copy(text.begin(), text.end(), mended.begin() + static_cast<std::ptrdiff_t>(lineEnd.size()));
        text = mended;
    }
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

// Opens the file for appending, creating it exclusively; `created` tells whether this
// call created it. -1 with errno on a failure.
int OpenForAppend(const std::string& path, bool create, bool& created)
{
    created = false;
    if (create) {
        const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST) {
            created = fd >= 0;
            return fd;
        }
    }
    // Read as well: the end of the file is looked at before a record is appended.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

// A file system that keeps no hard links (FAT, some network shares) refuses link().
bool NoHardLinks(int code)
{
    return code == EPERM || code == ENOTSUP || code == EOPNOTSUPP || code == ENOSYS;
}

enum class Creation { created, taken, withoutLinks };

// Puts a new file with `contents` at `path` in one step: the contents are written and
// synced under a temporary name in the same folder, then linked to `path`, which never
// replaces a file. So the file never exists without its header, and of two stations
// creating it at once one wins and the other appends to the winner's file.
Creation CreateWhole(const std::string& path, std::string_view contents)
{
    // ".<name>.<pid>.<n>.tmp": hidden, and unique among the writers of the folder; one
    // left behind by a crash is stepped over.
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path target(path);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12's optimiser warns wrongly about "." + string.
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(serial.fetch_add(1));
        name += ".tmp";
        temporary = (target.parent_path() / name).string();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        Refuse(errno);
    try {
        WriteAll(fd, contents);
        if (::fsync(fd) != 0 && errno != EINVAL)
            Refuse(errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Refuse(error);
    }
    const int linked = ::link(temporary.c_str(), path.c_str());
    const int error = errno;
    ::unlink(temporary.c_str());
    if (linked == 0) {
        SyncFolderOf(path);
        return Creation::created;
    }
    if (error == EEXIST)
        return Creation::taken;
    if (NoHardLinks(error))
        return Creation::withoutLinks;
    Refuse(error);
}

}  // namespace

void AppendToFile(const std::string& path, std::string_view text, std::string_view header)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec)
        Refuse(SystemErrorFromCode(ec));

    bool created = false;
    int fd = -1;
    if (header.empty()) {
        // A file without a header (the day's log) is created exclusively by its first line.
        fd = OpenForAppend(path, true, created);
    } else {
        // A file with a header is created whole, header and text in one step, so nobody
        // ever finds it without its header.
        fd = OpenForAppend(path, false, created);
        if (fd < 0 && errno == ENOENT) {
            std::string whole(header);
            whole.append(text);
            const Creation creation = CreateWhole(path, whole);
            if (creation == Creation::created)
                return;
            // Another writer created it first: this text is appended to its file. Where
            // the folder keeps no hard links the file is created exclusively and written
            // in one piece, so only its creator writes the header.
            fd = OpenForAppend(path, creation == Creation::withoutLinks, created);
        }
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
