#include "UpoTransport.h"

#include <windows.h>

// The receivers on Windows are to be found through SetupAPI by their device-interface
// GUID; that transport is not built yet, so the station finds none there, and the
// message test says so ("Не удалось открыть УПО" after the system's text).
std::unique_ptr<UpoTransport> MakeStationUpoTransport()
{
    return std::make_unique<NoUpoTransport>(ERROR_NOT_SUPPORTED);
}
