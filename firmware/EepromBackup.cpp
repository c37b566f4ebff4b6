#include "EepromBackup.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "programmer/IntelHex.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw StationError("Не удалось записать файл \"" + path + "\". " + SystemErrorText(error));
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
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

    // Two reads within one second keep both files.
    const std::string base = folder_ + "/eeprom-" + stamp_();
    std::string path = base + ".hex";
    for (int n = 2; Exists(path); ++n)
        path = base + "-" + std::to_string(n) + ".hex";

    std::vector<std::string> lines;
    BinToHex(lines, image, static_cast<int>(image.size()));
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";

    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail(temporary, errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            Fail(temporary, error);
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const int error = synced ? errno : syncError;
        ::unlink(temporary.c_str());
        Fail(temporary, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(path, error);
    }
    return path;
}
