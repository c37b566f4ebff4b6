#include "SettingsStore.h"

namespace {
const QString kGroup = QStringLiteral("TFmMain");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kState = QStringLiteral("WindowState");
const QString kNormal = QStringLiteral("Normal");
const QString kMinimized = QStringLiteral("Minimized");
// The station's own switches of the "Система" menu, beside the window's group.
struct StoredSwitch {
    const char* key;
    bool StationSettings::*value;
};
const StoredSwitch kSwitches[] = {
    {"Records/AskUnitNumber", &StationSettings::AskUnitNumber},
    {"Records/VerifyWrites", &StationSettings::VerifyWrites},
};
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
}

std::unique_ptr<QSettings> OpenStationStore()
{
    return std::make_unique<QSettings>(QStringLiteral("Kelvorn"), QStringLiteral("TestPN420"));
}

QString StoredJournalFolder(QSettings& store)
{
    // A hand-written INI line with a comma in the path reads back as a list; taken back
    // as the text it was, the way the stored settings are (", " between the parts).
    const QVariant stored = store.value(QStringLiteral("Records/JournalFolder"));
    const QString folder = stored.typeId() == QMetaType::QStringList ? stored.toStringList().join(QStringLiteral(", "))
                                                                     : stored.toString();
    return folder.trimmed();
}

void SaveStoredSettings(QSettings& store, const StationSettings& settings)
{
    store.beginGroup(kGroup);
    for (const StoredValue& v : StoredValuesOf(settings))
        store.setValue(QString::fromStdString(v.name), QString::fromStdString(v.value));
    store.endGroup();
    for (const StoredSwitch& s : kSwitches)
        store.setValue(QString::fromUtf8(s.key), settings.*s.value ? kTrue : kFalse);
    store.sync();
}

QStringList RestoreStoredSettings(QSettings& store, StationSettings& settings)
{
    QStringList refused;
    store.beginGroup(kGroup);
    for (const std::string& name : StoredValueNames()) {
        const QString key = QString::fromStdString(name);
        if (!store.contains(key))
            continue;
        // An INI line with commas reads back as a list; take it as the text it was.
        const QVariant raw = store.value(key);
        const QString value = raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(QStringLiteral(", "))
                                                                     : raw.toString();
        if (!ApplyStoredValue(settings, name, value.toStdString()))
            refused << QStringLiteral("%1 = \"%2\"").arg(key, value);
    }
    store.endGroup();
    for (const StoredSwitch& s : kSwitches) {
        const QString key = QString::fromUtf8(s.key);
        if (!store.contains(key))
            continue;
        const QString value = store.value(key).toString();
        const QString word = value.trimmed();
        // Only the two words: anything else leaves the switch off, and is said.
        settings.*s.value = word == kTrue;
        if (word != kTrue && word != kFalse)
            refused << QStringLiteral("%1 = \"%2\"").arg(key, value);
    }
    return refused;
}

void SaveWindowPlacement(QSettings& store, const WindowPlacement& placement)
{
    store.beginGroup(kGroup);
    store.setValue(kLeft, QString::number(placement.left));
    store.setValue(kTop, QString::number(placement.top));
    store.setValue(kState, placement.minimized ? kMinimized : kNormal);
    store.endGroup();
    store.sync();
}

std::optional<WindowPlacement> RestoreWindowPlacement(QSettings& store)
{
    store.beginGroup(kGroup);
    bool leftOk = false;
    bool topOk = false;
    WindowPlacement placement;
    placement.left = store.value(kLeft).toString().trimmed().toInt(&leftOk);
    placement.top = store.value(kTop).toString().trimmed().toInt(&topOk);
    placement.minimized = store.value(kState).toString().trimmed() == kMinimized;
    store.endGroup();
    if (!leftOk || !topOk)
        return std::nullopt;
    return placement;
}
