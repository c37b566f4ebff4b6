#include "StationIdentity.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

std::string StationHostName()
{
    // POSIX allows a name cut to the buffer without its terminating zero: one byte more
    // than the longest name, zeroed, always ends it.
    long longest = ::sysconf(_SC_HOST_NAME_MAX);
    if (longest <= 0)
        longest = 255;
    std::vector<char> name(static_cast<std::size_t>(longest) + 1, '\0');
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return std::string(name.data());
}

std::string StationUserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    // A user the password database does not know (a container, a bare uid): the login
    // the session gives.
    const char* user = std::getenv("USER");
    return user ? user : "";
}
