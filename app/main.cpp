// Program entry: the real station by default, the virtual one on request.
#include "station/ActionTable.h"
#include "app/FmMain.h"
#include "app/SettingsStore.h"
#include "station/Station.h"
#include "platform/SerialPort.h"
#include "station/RealStation.h"
#include "sim/station/VirtualStation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

int Run(QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Программа тестирования УОО PN410R"));
    parser.addHelpOption();
    const QCommandLineOption virtualStation(QStringLiteral("virtual-station"),
                                            QStringLiteral("Run on the simulated station instead of the hardware."));
    const QCommandLineOption logFile(QStringLiteral("log-file"),
                                     QStringLiteral("Append every log line to <file> (UTF-8)."),
                                     QStringLiteral("file"));
    const QCommandLineOption quitWhenIdle(QStringLiteral("quit-when-idle"),
                                          QStringLiteral("Close the window once start-up is done and nothing runs."));
    const QCommandLineOption run(QStringLiteral("run"),
                                 QStringLiteral("Run the action <name> (e.g. ActTGeneric) as if its button "
                                                "were pressed; may be given several times."),
                                 QStringLiteral("name"));
    parser.addOption(run);
    const QCommandLineOption scenarioFile(QStringLiteral("scenario"),
                                          QStringLiteral("Let the virtual station follow the scenario in <file>."),
                                          QStringLiteral("file"));
    parser.addOption(scenarioFile);
    parser.addOption(virtualStation);
    parser.addOption(logFile);
    parser.addOption(quitWhenIdle);
    parser.process(app);

    FmMainOptions options;
    options.logFile = parser.value(logFile);
    options.quitWhenIdle = parser.isSet(quitWhenIdle);
    for (const QString& name : parser.values(run)) {
        const ActionInfo* action = FindAction(name.toStdString());
        if (!action) {
            std::fprintf(stderr, "testpn420: unknown action %s\n", qPrintable(name));
            return 2;
        }
        options.runActions.push_back(action->id);
    }
    options.unattended = options.quitWhenIdle || !options.runActions.empty();

    Scenario scenario;
    if (parser.isSet(scenarioFile)) {
        if (!parser.isSet(virtualStation)) {
            std::fprintf(stderr, "testpn420: --scenario needs --virtual-station\n");
            return 2;
        }
        try {
            scenario = LoadScenarioFile(parser.value(scenarioFile).toStdString());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "testpn420: %s\n", e.what());
            if (!options.unattended)
                QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), QString::fromStdString(e.what()));
            return 2;
        }
    }
    options.operatorScript = scenario.operatorScript;

    // "programmer real": the virtual station with the programmer on the COM port of the
    // settings, through the real serial layer. Declared first, as the station uses it.
    const std::unique_ptr<SerialPortFactory> realProgrammerPorts = MakeStationSerialPorts();
    std::unique_ptr<VirtualStation> simulated;
    std::unique_ptr<RealStation> real;
    if (parser.isSet(virtualStation)) {
        simulated = std::make_unique<VirtualStation>(scenario);
        if (scenario.realProgrammer)
            simulated->UseSerialPorts(*realProgrammerPorts);
    }
    StationDevices devices = simulated ? simulated->Devices() : (real = std::make_unique<RealStation>())->Devices();
    // People watching the virtual station see the waits as long as on the real one.
    if (simulated && !options.unattended)
        simulated->clock.SetRealTimePacing(true);

    TFmMain window(devices, OpenStationStore(), options);
    if (window.TerminateRequested())
        return 0;
    window.show();
    app.exec();
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TestPN420"));
    QApplication::setOrganizationName(QStringLiteral("Kelvorn"));
    // The application's own title (kApplicationTitle) is not set as Qt's display
    // name: Qt would append it to every window title.
    try {
        return Run(app);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), QString::fromStdString(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), QString());
    }
    return 0;
}
