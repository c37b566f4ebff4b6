#pragma once
// "Отчёт о проверках" of the window's menu: the report of every record of the journal,
// written into reports/ of the data folder and opened in the system's browser.
class QString;
class QWidget;

// A report that cannot be made, written or opened is said in a message box.
void ShowStationReport(QWidget* parent, const QString& journalFolder, const QString& dataFolder);
