// Takes the picture of the training stand for the docs (scripts/panel-screenshot): the
// virtual station's two windows as the program makes and places them on the screen it
// runs on (scripts/panel-screenshot starts an X server of 1600x900 for it), a shipped
// exercise opened on the panel, check-all run by the trainee with the scenario's operator
// at the dialogs, the answer shown, and the whole screen grabbed. Writes the PNG named on
// the command line; the lines the session wrote to the station's log go to standard
// output.
//
//   panel_screenshot EXERCISE.txt OUT.png
#include "app/ApplicationSetup.h"
#include "app/SettingsStore.h"
#include "app/StationWindows.h"
#include "sim/station/VirtualStation.h"
#include "station/ActionTable.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    if (argc != 3) {
        std::fputs("usage: panel_screenshot EXERCISE.txt OUT.png\n", stderr);
        return 2;
    }
    const QString exercise = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    constexpr std::string_view kStart = "calendar 2026-12-15 08:00:00\nstation training-1\n";
    VirtualStation sim(ParseScenario(kStart));
    FmMainOptions options;
    // A station set up for the unit's revision, as the trainee's is.
    auto store = std::make_unique<QSettings>(dir.filePath(QStringLiteral("TestPN420.ini")), QSettings::IniFormat);
    StationSettings settings;
    settings.RbRev6 = true;
    SaveStoredSettings(*store, settings);
    StationWindows windows(sim.Devices(), std::move(store), options, &sim, kStart);
    sim.FollowSettingsOf(windows.Main());
    // The picture needs check-all's end, not its minutes.
    sim.clock.SetRealTimePacing(false);
    TFmMain& window = windows.Main();
    VirtualStandWindow& panel = *windows.Stand();
    windows.Show();
    const auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    };
    settle();

    // The trainer opens the exercise; the scenario's operator answers the dialogs, so that
    // check-all runs through without anybody at the window.
    panel.SetFileChooser([&](QWidget*, bool) { return exercise; });
    panel.OpenButton->click();
    panel.OperatorChoice->setCurrentIndex(1);
    window.Action(TActionId::ActTAll)->trigger();
    panel.RevealButton->click();
    if (auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("Tabs")))
        tabs->setCurrentIndex(1);
    panel.Refresh();
    settle();

    const QPixmap picture = window.screen()->grabWindow(0);
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "panel_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    for (const QString& line : window.MmLog->toPlainText().split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Виртуальный стенд")))
            std::printf("%s\n", line.toUtf8().constData());
    return 0;
}
