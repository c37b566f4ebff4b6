#include "SerialPortNames.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

// 1..8 for "COM1".."COM8" in any letter case, else 0.
int ComPortNumber(const std::string& name)
{
    if (name.size() != 4)
        return 0;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M')
        return 0;
    return name[3] >= '1' && name[3] <= '8' ? name[3] - '0' : 0;
}

}  // namespace

std::string SerialPortsFolder(const char* xdgConfigHome, const char* home)
{
    std::string base;
    if (IsAbsolute(xdgConfigHome))
        base = xdgConfigHome;
    else if (IsAbsolute(home))
        base = std::string(home) + "/.config";
    else
        return {};
    return base + "/Kelvorn/TestPN420/ports";
}

std::string ResolveSerialPortPath(const std::string& name, const char* xdgConfigHome, const char* home)
{
    if (IsAbsolute(name.c_str()))
        return name;
    const int number = ComPortNumber(name);
    if (number == 0)
        return {};
    const std::string folder = SerialPortsFolder(xdgConfigHome, home);
    if (!folder.empty()) {
        const std::string link = folder + "/COM" + std::to_string(number);
        struct stat info {};
        // lstat: a dangling link still names the port, and opening it then fails with
        // "not found", which tells the operator more than a silent fallback to ttyS.
        if (lstat(link.c_str(), &info) == 0)
            return link;
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::string ResolveSerialPortPath(const std::string& name)
{
    return ResolveSerialPortPath(name, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}
