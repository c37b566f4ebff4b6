#pragma once
// The settings between runs: the fifteen stored control values under the group
// "TFmMain" of the store (the registry key Software\Kelvorn\TestPN420 on Windows, the
// INI file QSettings keeps for Kelvorn/TestPN420 elsewhere).
#include "core/Settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// The program's own store.
std::unique_ptr<QSettings> OpenStationStore();

void SaveStoredSettings(QSettings& store, const StationSettings& settings);

// Applies every stored value that is there; a missing one leaves the setting as it is.
// Returns a line for each stored value that did not parse (the setting keeps its value).
QStringList RestoreStoredSettings(QSettings& store, StationSettings& settings);
