// The window's "Отчёт о проверках": the page goes into reports/ and is opened; a page
// that cannot be written is said in a box.
#include "app/FmMain.h"
#include "app/ReportMenu.h"
#include "sim/station/VirtualStation.h"
#include "tests/report/ReportFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

// Runs the report command end to end and catches the page it opens. Each test registers an
// OpenedUrls object as the handler for "file" links, so the URL passed to QDesktopServices lands
// in a list instead of starting a browser. The tests then read the page back from that URL, or
// check that the list stayed empty when writing failed. Qt calls the slot by its name, "Open", so
// renaming it means changing the string in every setUrlHandler call too.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

namespace {

TEST(ReportMenu, WritesTheReportIntoTheDataFolderAndOpensIt)
{
    QTemporaryDir data;
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    ShowStationReport(nullptr, QString::fromStdString(FixtureFolder()), data.path());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(opened.urls.size(), 1);
    const QString path = opened.urls.front().toLocalFile();
    EXPECT_TRUE(path.startsWith(data.filePath(QStringLiteral("reports/report-")))) << path.toStdString();
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // 42 is the whole sample journal with no period set: 16 rows of ST1, 22 of ST2 and 4 of the
    // older file.
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QStringLiteral("Записей за период: 42")));
}

TEST(ReportMenu, AReportThatCannotBeWrittenIsSaidInABox)
{
    QTemporaryDir home;
    // A file where the data folder should be.
    const QString data = home.filePath(QStringLiteral("data"));
    // An empty file now holds the folder's name, so no reports folder can be created beneath it.
    QFile(data).open(QIODevice::WriteOnly);
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    QString said;
    QString title;
    // Queued before the call because the message box is modal: the call returns only once the box
    // is closed, so the timer has to fire inside the box's own event loop. If no box is up by
    // then, both strings stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text();
            title = box->windowTitle();
            box->accept();
        }
    });
    ShowStationReport(nullptr, QString::fromStdString(FixtureFolder()), data);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_TRUE(said.startsWith(QStringLiteral("Не удается записать отчёт в файл ") + QDir::toNativeSeparators(data))) << said.toStdString();
    EXPECT_EQ(title, QStringLiteral("Программа TestPN420"));
}

// The window's item reports the journal this very station writes, into its data folder,
// and is not offered while an action runs.
TEST(ReportMenu, TheWindowsItemReportsTheStationsOwnJournal)
{
    QTemporaryDir dir;
    VirtualStation sim;
    sim.files.recordsFolder = dir.filePath(QStringLiteral("data")).toStdString();
    TFmMain window(sim.Devices(),
                   std::make_unique<QSettings>(dir.filePath(QStringLiteral("TestPN420.ini")), QSettings::IniFormat));
    QAction* item = window.findChild<QAction*>(QStringLiteral("ActReport"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Отчёт о проверках"));
    // This single run is the one record the page must count below.
    window.GetStation().Execute(TActionId::ActTGeneric);

    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    item->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(opened.urls.size(), 1);
    const QString path = opened.urls.front().toLocalFile();
    EXPECT_TRUE(path.startsWith(dir.filePath(QStringLiteral("data/reports/report-")))) << path.toStdString();
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QStringLiteral("Записей за период: 1")));
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin on construction; with
    // "offscreen" the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "ReportMenuTest.moc"
