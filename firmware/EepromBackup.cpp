#include "EepromBackup.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "programmer/IntelHex.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Far more reads than a station makes in a second; past it something is wrong.
constexpr int kMostPerSecond = 1000;

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw StationError("Не удалось записать файл \"" + path + "\". " + SystemErrorText(error));
}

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

// Gives the whole temporary file the final name, never over an existing file: another
// station on the same data folder may take the same name at the same moment. 0, or the
// failure's code (EEXIST when the name is taken).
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

}  // namespace

EepromBackup::EepromBackup(std::string folder, std::function<std::string()> stamp)
    : folder_(std::move(folder)), stamp_(std::move(stamp))
{
}

std::string EepromBackup::LocalTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string EepromBackup::Save(const EepromImage& image)
{
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec)
        Fail(folder_, ec.value());

    std::vector<std::string> lines;
    BinToHex(lines, image, static_cast<int>(image.size()));
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";

    // A temporary name of its own, in the same folder so the final step is a rename:
    // two stations saving at once never write into one file.
    std::string temporary = folder_ + "/eeprom-XXXXXX.tmp";
    const int fd = ::mkostemps(temporary.data(), 4, O_CLOEXEC);
    if (fd < 0)
        Fail(folder_, errno);
    ::fchmod(fd, 0644);  // readable like any other file of the folder
    const int writeError = WriteAll(fd, text);
    const int syncError = writeError == 0 && ::fsync(fd) != 0 ? errno : 0;
    const int closeError = ::close(fd) != 0 ? errno : 0;
    if (const int error = writeError ? writeError : syncError ? syncError : closeError) {
        ::unlink(temporary.c_str());
        Fail(temporary, error);
    }

    // Two reads within one second keep both files: a name already taken, by this
    // station or another one, gives the next suffix.
    const std::string base = folder_ + "/eeprom-" + stamp_();
    std::string path = base + ".hex";
    for (int n = 2;; ++n) {
        const int error = PlaceUnderNewName(temporary, path);
        if (error == 0)
            break;
        if (error != EEXIST || n > kMostPerSecond) {
            ::unlink(temporary.c_str());
            Fail(path, error);
        }
        path = base + "-" + std::to_string(n) + ".hex";
    }
    return path;
}
