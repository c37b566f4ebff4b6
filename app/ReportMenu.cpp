/*
 * Makes a report with no dates and the default choice, so an HTML page over the whole journal, and
 * hands it to the system to open. The new file stays when opening fails, which is why the warning
 * names its path.
 */
#include "ReportMenu.h"

#include "app/ReportCommand.h"
#include "platform/SystemError.h"
#include "station/Station.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <exception>

void ShowStationReport(QWidget* parent, const QString& journalFolder, const QString& dataFolder)
{
    const QString title = QString::fromUtf8(kApplicationTitle);
    QString path;
    try {
        path = QString::fromStdString(WriteReportIntoDataFolder(journalFolder, dataFolder, {}));
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, title, QString::fromStdString(OperatorText(e)));
        return;
    }
    // fromLocalFile keeps characters such as "#" in a folder name from being read as URL syntax.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        QMessageBox::warning(parent, title, QStringLiteral("Отчёт записан в файл %1, но открыть его не удается.").arg(path));
}
