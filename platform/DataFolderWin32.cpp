#include "DataFolder.h"

#include "WideText.h"

#include <shlobj.h>
#include <windows.h>

std::string StationDataFolder()
{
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
