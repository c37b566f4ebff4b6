#include "NewFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes all of `text` to the descriptor; 0 or the failure's code.
int WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

int CreateFolders(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ec ? ec.value() : 0;
}

int WriteTemporaryFile(const std::string& folder, const std::string& contents, std::string& temporary)
{
    // In the same folder as the final name, so the last step is a rename.
    temporary = folder + "/eeprom-XXXXXX.tmp";
    const int fd = ::mkostemps(temporary.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        temporary = folder;
        return errno;
    }
    ::fchmod(fd, 0644);  // readable like any other file of the folder
    const int writeError = WriteAll(fd, contents);
    const int syncError = writeError == 0 && ::fsync(fd) != 0 ? errno : 0;
    const int closeError = ::close(fd) != 0 ? errno : 0;
    if (const int error = writeError ? writeError : syncError ? syncError : closeError) {
        ::unlink(temporary.c_str());
        return error;
    }
    return 0;
}

int PlaceUnderNewName(const std::string& temporary, const std::string& path)
{
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Some file systems (network ones among them) cannot rename without replacing;
    // a hard link cannot replace anything either.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (::link(temporary.c_str(), path.c_str()) != 0)
        return errno;
    ::unlink(temporary.c_str());
    return 0;
}

int ReplaceWithFile(const std::string& temporary, const std::string& path)
{
    return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

bool NameTaken(int code)
{
    return code == EEXIST;
}

void RemoveFile(const std::string& path)
{
    ::unlink(path.c_str());
}

int RemoveFileIfPresent(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

std::string CreatePrivateTempFolder(const std::string& prefix)
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = (ec ? std::string("/tmp") : base.string()) + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}
