// Takes the picture of the training stand's panel for the docs (scripts/panel-screenshot):
// the virtual station's windows as the program makes them, a few switches moved, the
// network and message tests run, and the panel grabbed in the middle of the Indication
// test while IND is lit. Runs offscreen; writes the PNG named on the command line.
//
//   panel_screenshot OUT.png
#include "app/ApplicationSetup.h"
#include "app/StationWindows.h"
#include "sim/station/VirtualStation.h"
#include "station/ActionTable.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr std::string_view kScenario =
    "# a unit from the second shift\n"
    "calendar 2026-12-15 08:00:00\n"
    "station training-1\n";

// Moves the first switch that takes a number to that choice, halfway up its range.
void ShowANumberedSwitch(VirtualStandWindow& panel)
{
    for (const ScenarioSwitch& sw : ScenarioSwitches()) {
        for (std::size_t i = 0; i < sw.choices.size(); ++i) {
            if (sw.choices[i].lines.find("{}") == std::string_view::npos)
                continue;
            panel.ChoiceBox(sw.id)->setCurrentIndex(static_cast<int>(i));
            panel.NumberBox(sw.id)->setValue((sw.minimum + sw.maximum) / 2);
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    if (argc != 2) {
        std::fputs("usage: panel_screenshot OUT.png\n", stderr);
        return 2;
    }
    QTemporaryDir dir;
    const Scenario scenario = ParseScenario(kScenario);
    VirtualStation sim(scenario);
    FmMainOptions options;
    StationWindows windows(sim.Devices(),
                           std::make_unique<QSettings>(dir.filePath(QStringLiteral("TestPN420.ini")),
                                                       QSettings::IniFormat),
                           options, &sim, kScenario);
    TFmMain& window = windows.Main();
    VirtualStandWindow& panel = *windows.Stand();
    windows.Show();
    panel.resize(1340, 700);
    panel.OperatorChoice->setCurrentIndex(1);  // nobody answers the boxes here
    ShowANumberedSwitch(panel);

    window.Action(TActionId::ActTNet)->trigger();
    window.Action(TActionId::ActLineMsg)->trigger();

    // The picture is taken at a pump of the Indication test with IND lit.
    QPixmap picture;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (!picture.isNull() || !window.GetStation().ActionRunning())
            return;
        panel.Refresh();
        const StandLamp* ind = panel.Lamp(QStringLiteral("IND"));
        if (ind && ind->IsOn() && sim.clock.NowNs() > 0)
            picture = panel.grab();
    });
    pump.start();
    window.Action(TActionId::ActTIndication)->trigger();
    pump.stop();
    if (picture.isNull()) {
        panel.Refresh();
        picture = panel.grab();
    }
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "panel_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
