#include "TextFile.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

namespace {

// A HEX file for a 16 KB chip is some 45 KB; anything this large is not one.
constexpr std::uintmax_t kMostBytes = 16 * 1024 * 1024;

[[noreturn]] void CannotOpen(const std::string& path, const std::string& reason)
{
    throw StationError("Не удается открыть файл \"" + path + "\". " + reason);
}

}  // namespace

std::vector<std::string> LoadTextLines(const std::string& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        CannotOpen(path, SystemErrorText(path.empty() ? ENOENT : errno));
    if (S_ISDIR(info.st_mode))
        CannotOpen(path, SystemErrorText(EISDIR));
    if (static_cast<std::uintmax_t>(info.st_size) > kMostBytes)
        CannotOpen(path, "Файл слишком велик для программы микроконтроллера.");

    std::ifstream in(path, std::ios::binary);
    if (!in)
        CannotOpen(path, SystemErrorText(errno));
    std::vector<std::string> lines;
    std::string line;
    char c = 0;
    bool pending = false;
    while (in.get(c)) {
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
            pending = false;
            if (c == '\r' && in.peek() == '\n')
                in.get();
        } else {
            line.push_back(c);
            pending = true;
        }
    }
    if (in.bad())
        CannotOpen(path, SystemErrorText(EIO));
    if (pending)
        lines.push_back(line);
    return lines;
}
