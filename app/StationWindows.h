#pragma once
// The program's windows: the main window, and on a virtual station that somebody
// watches the training stand's panel beside it, reached also from the main window's
// "Система" menu. The real station, and a run that nobody watches, get no panel.
#include "app/FmMain.h"
#include "app/VirtualStandWindow.h"

#include <memory>
#include <string_view>

class QSettings;
class VirtualStation;

class StationWindows {
public:
    // `simulated` is the virtual station the devices come from, or null for the real
    // one; `scenarioText` the scenario it was made from.
    StationWindows(StationDevices devices, std::unique_ptr<QSettings> store, FmMainOptions options,
                   VirtualStation* simulated, std::string_view scenarioText);
    StationWindows(const StationWindows&) = delete;
    StationWindows& operator=(const StationWindows&) = delete;
    ~StationWindows();

    TFmMain& Main() { return *main_; }
    VirtualStandWindow* Stand() { return stand_.get(); }

    // Shows the main window, and the panel beside it.
    void Show();
    // Shows the panel, or brings it to the front.
    void ShowStand();

private:
    std::unique_ptr<TFmMain> main_;
    // Made after the main window, gone before it: the panel talks to it.
    std::unique_ptr<VirtualStandWindow> stand_;
};
