#include "DataFolder.h"

#include "WideText.h"

#include <shlobj.h>
#include <windows.h>

namespace {

// The folder TESTPN_DATA_FOLDER names, with Windows' separators; empty when it names none.
// It is there for the tests: Windows has no variable of its own that moves the local
// application data (the known folder is the user's, in the registry), and a test run
// must not write into the data folder of whoever runs it.
std::string FolderForTests()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"TESTPN_DATA_FOLDER", folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return {};
    std::string path = Utf8FromWide(folder);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    while (path.size() > 1 && path.back() == '\\')
        path.pop_back();
    return path;
}

}  // namespace

std::string StationDataFolder()
{
    if (std::string tests = FolderForTests(); !tests.empty())
        return tests;
    // The user's local application data (not the roaming one): EEPROM backups belong to
    // the station's PC, not to the operator's profile on other machines.
    wchar_t* folder = nullptr;
    std::string base;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder) == S_OK && folder)
        base = Utf8FromWide(folder);
    ::CoTaskMemFree(folder);
    if (base.empty()) {
        wchar_t temp[MAX_PATH + 1] = {};
        if (::GetTempPathW(MAX_PATH + 1, temp) != 0)
            base = Utf8FromWide(temp);
        while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
            base.pop_back();
    }
    return base + "\\Kelvorn\\TestPN420";
}
