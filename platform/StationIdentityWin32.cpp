#include "StationIdentity.h"

#include "WideText.h"

#include <windows.h>

#include <vector>

std::string StationHostName()
{
    // The first call tells the size, the terminating zero included.
    DWORD size = 0;
    ::GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    if (size == 0)
        return {};
    std::vector<wchar_t> name(size + 1, L'\0');
    DWORD length = static_cast<DWORD>(name.size());
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name.data(), &length))
        return {};
    // On success `length` is the name without its terminating zero.
    return Utf8FromWide(std::wstring(name.data(), length));
}

std::string StationUserName()
{
    // UNLEN (256) plus the terminating zero; a longer name is asked for again with the
    // size the first call tells.
    std::vector<wchar_t> name(257, L'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (!::GetUserNameW(name.data(), &size)) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
            return {};
        name.assign(size + 1, L'\0');
        size = static_cast<DWORD>(name.size());
        if (!::GetUserNameW(name.data(), &size))
            return {};
    }
    // On success `size` counts the terminating zero.
    return Utf8FromWide(std::wstring(name.data(), size > 0 ? size - 1 : 0));
}
