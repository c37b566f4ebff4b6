#pragma once
// The settings between runs: the fifteen stored control values under the group
// "TFmMain" of the store, and the "Система" menu's switches under "Records" (AskUnitNumber,
// VerifyWrites: "true" or "false") (the registry key Software\Kelvorn\TestPN420 on Windows, the
// INI file QSettings keeps for Kelvorn/TestPN420 elsewhere).
#include "core/Settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The program's own store.
std::unique_ptr<QSettings> OpenStationStore();

// The verdict journal's folder the station's owner set (Records/JournalFolder); empty
// when none is set, and the journal stays in the data folder.
QString StoredJournalFolder(QSettings& store);

void SaveStoredSettings(QSettings& store, const StationSettings& settings);

// The main window's place on the screen, kept beside the fifteen values.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    bool minimized = false;
};
void SaveWindowPlacement(QSettings& store, const WindowPlacement& placement);
// The stored placement, when all of it is there and reads as numbers.
std::optional<WindowPlacement> RestoreWindowPlacement(QSettings& store);

// Applies every stored value that is there; a missing one leaves the setting as it is.
// Returns a line for each stored value that did not parse (the setting keeps its value).
QStringList RestoreStoredSettings(QSettings& store, StationSettings& settings);
