// Program entry: the real station by default, the virtual one on request.
//
// Exit codes: 0 normally, and for an unattended run (--run, --quit-when-idle) when every
// test passed and no message box reported an error; 1 when a test failed, a message
// box reported an error, a working-firmware load was cancelled at the question which
// settings to write, a journal record was lost, or an end signal stopped the run; 2 for
// a usage error.
// --report makes the report of the journal instead, without a window (ReportCommand.h).
#include "station/ActionTable.h"
#include "app/ApplicationSetup.h"
#include "app/EndRequest.h"
#include "app/EndSignals.h"
#include "app/FmMain.h"
#include "app/LogCopy.h"
#include "app/ReportCommand.h"
#include "app/SettingsStore.h"
#include "app/StationWindows.h"
#include "station/Station.h"
#include "platform/SerialPort.h"
#include "platform/StandardStreams.h"
#include "platform/SystemError.h"
#include "station/RealStation.h"
#include "sim/station/VirtualStation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QMessageBox>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;

// Whether anybody is expected at the window; known once the command line is read.
bool unattendedRun = false;

int UsageError(const QString& message)
{
    std::fputs(QStringLiteral("testpn420: %1\n").arg(message).toUtf8().constData(), stderr);
    return kExitUsage;
}

// Without a display Qt ends the program in its own English words, by SIGABRT, before a
// line of ours. An unattended run needs no screen; the window says so in Russian once the
// command line has been read (a usage error stays one).
bool NoDisplay()
{
#ifdef _WIN32
    return false;
#else
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

int Run(QApplication& app, bool noDisplay)
{
    // Install the handlers first: the virtual station's folder exists from here on.
    // A request that comes while a box of the start-up waits for its OK closes the box
    // too, so the handler is connected before anything can show one.
    EndSignals endSignals;
    TFmMain* mainWindow = nullptr;
    QObject::connect(&endSignals, &EndSignals::EndRequested, &app,
                     [&mainWindow] { EndAsTheOperatorWould(mainWindow); });

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Программа тестирования УОО PN410R\n\nКоды выхода отчёта (--report): 0 — по всему журналу; "
                       "1 — не составлен или не записан; 2 — ошибка в параметрах; 3 — записан, но журнал прочитан "
                       "не весь; 4 — записей УОО с номером --unit нет; 5 — записей за период нет."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption virtualStation(QStringLiteral("virtual-station"),
                                            QStringLiteral("Работать на виртуальном стенде вместо оборудования."));
    const QCommandLineOption logFile(QStringLiteral("log-file"),
                                     QStringLiteral("Дописывать каждую строку протокола в <файл> (UTF-8)."),
                                     QStringLiteral("файл"));
    const QCommandLineOption quitWhenIdle(QStringLiteral("quit-when-idle"),
                                          QStringLiteral("Закрыть окно, как только запуск закончен и ничего не "
                                                         "выполняется."));
    const QCommandLineOption run(QStringLiteral("run"),
                                 QStringLiteral("Выполнить действие <имя> (например, ActTGeneric), как при нажатии "
                                                "его кнопки; можно указать несколько раз."),
                                 QStringLiteral("имя"));
    const QCommandLineOption scenarioFile(QStringLiteral("scenario"),
                                          QStringLiteral("Поведение виртуального стенда по сценарию из <файла>."),
                                          QStringLiteral("файл"));
    const QCommandLineOption eepromFrom(QStringLiteral("eeprom-from"),
                                        QStringLiteral("Загрузка PN420 записывает в УОО параметры из копии EEPROM "
                                                       "<файл> (eeprom-....hex); только вместе с --run ActPN420."),
                                        QStringLiteral("файл"));
    parser.addOption(run);
    parser.addOption(eepromFrom);
    parser.addOption(scenarioFile);
    parser.addOption(virtualStation);
    parser.addOption(logFile);
    parser.addOption(quitWhenIdle);
    // The report's options, for the usage text: a command line with any of them never
    // comes here (main).
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Составить отчёт о проверках по журналу и выйти (без окна)."));
    const QCommandLineOption reportFrom(QStringLiteral("from"), QStringLiteral("Отчёт: записи начиная с <даты> (ГГГГ-ММ-ДД)."),
                                        QStringLiteral("дата"));
    const QCommandLineOption reportTo(QStringLiteral("to"), QStringLiteral("Отчёт: записи по <дату> включительно."),
                                      QStringLiteral("дата"));
    const QCommandLineOption reportOut(QStringLiteral("out"),
                                       QStringLiteral("Отчёт: записать в <файл> («-» — в стандартный вывод)."),
                                       QStringLiteral("файл"));
    const QCommandLineOption reportUnit(QStringLiteral("unit"),
                                        QStringLiteral("Отчёт: история УОО с <номером> по всем станциям и дням."),
                                        QStringLiteral("номер"));
    const QCommandLineOption reportFormat(QStringLiteral("format"),
                                          QStringLiteral("Отчёт: html (страница) или csv (строка на УОО)."),
                                          QStringLiteral("формат"));
    for (const QCommandLineOption& option : {report, reportFrom, reportTo, reportOut, reportUnit, reportFormat})
        parser.addOption(option);
    if (!parser.parse(QApplication::arguments()))
        return UsageError(parser.errorText());
    // (--help-all, which the help lists, shows the same: the program has no Qt options to add.)
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("лишний аргумент %1").arg(parser.positionalArguments().front()));
    // Only actions are meant to be given several times; a second value of any other
    // option is a mistake in the script, not a choice between the two.
    const QStringList given = parser.optionNames();
    for (const QString& name : given)
        if (name != run.names().front() && given.count(name) > 1)
            return UsageError(QStringLiteral("параметр --%1 указан несколько раз").arg(name));

    FmMainOptions options;
    options.quitWhenIdle = parser.isSet(quitWhenIdle);
    for (const QString& name : parser.values(run)) {
        const ActionInfo* action = FindAction(name.toStdString());
        if (!action)
            return UsageError(QStringLiteral("неизвестное действие %1").arg(name));
        options.runActions.push_back(action->id);
    }
    if (parser.isSet(eepromFrom)) {
        // The copy is for the working-firmware loads of this run; without one it would
        // wait unused, and the operator would think the unit has its settings.
        if (std::find(options.runActions.begin(), options.runActions.end(), TActionId::ActPN420) ==
            options.runActions.end())
            return UsageError(QStringLiteral("--eeprom-from требует --run ActPN420"));
        options.settingsCopy = parser.value(eepromFrom).toStdString();
        if (options.settingsCopy.empty())
            return UsageError(QStringLiteral("--eeprom-from: не указан файл"));
    }
    options.unattended = options.quitWhenIdle || !options.runActions.empty();
    unattendedRun = options.unattended;
    if (noDisplay && !options.unattended) {
        std::fputs("testpn420: нет экрана для окна программы (не задана переменная DISPLAY)\n", stderr);
        return kExitFailed;
    }

    // The log copy: the named file, or, for a run that nobody watches, standard output.
    LogCopy logCopy;
    if (parser.isSet(logFile)) {
        if (!logCopy.OpenFile(parser.value(logFile)))
            return UsageError(QStringLiteral("не удается открыть файл протокола %1").arg(parser.value(logFile)));
    } else if (options.unattended) {
        logCopy.OpenStandardOutput();
    }
    if (logCopy.IsOpen())
        options.logCopy = &logCopy;

    // The text is kept: the training stand's panel starts from it.
    std::string scenarioText;
    Scenario scenario;
    if (parser.isSet(scenarioFile)) {
        if (!parser.isSet(virtualStation))
            return UsageError(QStringLiteral("--scenario требует --virtual-station"));
        try {
            scenarioText = ReadScenarioFile(parser.value(scenarioFile).toStdString());
            scenario = ParseScenario(scenarioText);
        } catch (const std::exception& e) {
            const std::string text = OperatorText(e);
            // Written as an unattended run writes a message box.
            logCopy.WriteLine(std::string("[") + kApplicationTitle + "] " + text);
            if (!options.unattended)
                QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), QString::fromStdString(text));
            return UsageError(QString::fromStdString(text));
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
        if (scenario.programmer == ProgrammerScript::Real)
            simulated->UseSerialPorts(*realProgrammerPorts);
    }
    std::unique_ptr<QSettings> store = OpenStationStore();
    // The real station's journal may go to a folder of the owner's choice (a share of the
    // line's stations); the virtual station's records always stay in its own folder.
    if (!simulated)
        real = std::make_unique<RealStation>(StoredJournalFolder(*store).toStdString());
    StationDevices devices = simulated ? simulated->Devices() : real->Devices();

    // From here an end request closes this window too, and the objects above clean up
    // on the way out.
    StationWindows windows(devices, std::move(store), options, simulated.get(), scenarioText);
    TFmMain& window = windows.Main();
    mainWindow = &window;
    if (simulated)
        simulated->FollowSettingsOf(window);
    const auto exitCode = [&] {
        if (!options.unattended)
            return 0;
        if (endSignals.Received() || logCopy.WriteFailed())
            return kExitFailed;
        return window.UnattendedExitCode();
    };
    // A signal during the start-up (its message boxes run event loops) came before
    // there was a window to close.
    if (endSignals.Received())
        window.close();
    if (window.TerminateRequested() || endSignals.Received())
        return exitCode();
    windows.Show();
    app.exec();
    return exitCode();
}

}  // namespace

int main(int argc, char* argv[])
{
    UseByteExactStandardStreams();
#ifndef _WIN32
    // A file that may grow no further (a size limit, a quota) must give the write error the
    // records handle, not end the program in the middle of a record.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The report needs no display: it is made before a QApplication would look for one.
    if (IsReportCommandLine(argc, argv)) {
        QCoreApplication app(argc, argv);
        InstallQtTranslations(app);
        return RunReportCommand(QCoreApplication::arguments());
    }
    const bool noDisplay = NoDisplay();
    if (noDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    // An error nothing else caught (out of memory among them), in the operator's words: on
    // standard error, and in a box for whoever is at the window (an unattended run has
    // nobody to close it). Either way the run has failed.
    std::string text = "Непредвиденная ошибка программы.";
    try {
        return Run(app, noDisplay);
    } catch (const std::exception& e) {
        text = OperatorText(e);
    } catch (...) {
    }
    std::fprintf(stderr, "testpn420: %s\n", text.c_str());
    if (!unattendedRun)
        QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), QString::fromStdString(text));
    return kExitFailed;
}
