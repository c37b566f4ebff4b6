// The program itself, started as an operator's script would start it.
#include "sim/link/SimulatorProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct ProgramResult {
    int exitCode = -1;
    QStringList log;  // the log file's lines, without the empty one after the last
    QString errors;
};

ProgramResult RunProgram(const QTemporaryDir& home, QStringList arguments)
{
    const QString logPath = home.filePath(QStringLiteral("station.log"));
    QFile::remove(logPath);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    arguments << QStringLiteral("--log-file") << logPath << QStringLiteral("--quit-when-idle");
    program.start(QStringLiteral(TESTPN420_BINARY), arguments);
    ProgramResult run;
    if (!program.waitForFinished(120'000)) {
        program.kill();
        run.errors = QStringLiteral("the program did not end");
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.errors = QString::fromUtf8(program.readAllStandardError());
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly)) {
        run.log = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        if (!run.log.isEmpty() && run.log.back().isEmpty())
            run.log.pop_back();
    }
    return run;
}

std::vector<std::string> Std(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& s : list)
        result.push_back(s.toStdString());
    return result;
}

TEST(ProgramRun, VirtualStationStartsLogsAndSavesItsSettingsWhenIdle)
{
    QTemporaryDir home;
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.log.size(), 9);
    EXPECT_EQ(run.log[0].toStdString(), "LPT порт должен находиться в режиме SPP/EPP");
    EXPECT_EQ(run.log[7].toStdString(), "УОО должно быть включено");
    EXPECT_EQ(run.log[8].toStdString(), std::string(43, '='));

    QSettings store(home.filePath(QStringLiteral("Kelvorn/TestPN420.conf")), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("TFmMain"));
    EXPECT_EQ(store.childKeys().size(), 18);  // fifteen values and the window's place
    EXPECT_EQ(store.value(QStringLiteral("EdLPT_Text")).toString().toStdString(), "378");
    EXPECT_EQ(store.value(QStringLiteral("CBProtect_Checked")).toString().toStdString(), "True");
}

TEST(ProgramRun, GeneralTestRunsUnattendedAsTheScenarioSays)
{
    const struct {
        const char* what;
        const char* scenario;  // nullptr: none
        std::vector<std::string> tail;
    } cases[] = {
        {"healthy unit", nullptr,
         {"======Общий тест===================", "Посылаю команду 3D00", "Выполняется команда 3D...",
          "Операция завершена успешно", "STPower=", "STGeneric=Верно"}},
        {"keyboard fault", "unit 3D00 result 0xFB\n",
         {"======Общий тест===================", "Посылаю команду 3D00", "Выполняется команда 3D...",
          "Ошибка клавиатуры", "STPower=", "STGeneric=Ошибка"}},
        {"operator aborts", "operator progress cancel after 3s\n",
         {"======Общий тест===================", "Посылаю команду 3D00", "Выполняется команда 3D...",
          "Операция прекращена", "STPower=", "STGeneric=Ошибка"}},
        {"abort refused", "unit 0900 reply 0000\n",
         {"======Общий тест===================", "[Ошибка] Не могу прервать операцию УОО", "STPower=",
          "STGeneric=Ошибка"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        QStringList arguments{QStringLiteral("--virtual-station"), QStringLiteral("--run"),
                              QStringLiteral("ActTGeneric")};
        if (c.scenario) {
            const QString path = home.filePath(QStringLiteral("unit.scn"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.scenario);
            file.close();
            arguments << QStringLiteral("--scenario") << path;
        }
        const ProgramResult run = RunProgram(home, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // Start-up lines, the test, then the twelve labels.
        ASSERT_EQ(run.log.size(), static_cast<qsizetype>(9 + c.tail.size() - 2 + 12));
        std::vector<std::string> tail = Std(run.log.mid(9, static_cast<qsizetype>(c.tail.size())));
        EXPECT_EQ(tail, c.tail);
    }
}

TEST(ProgramRun, BothFirmwareLoadsRunUnattendedAndTheEepromIsBackedUp)
{
    QTemporaryDir home;
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--run"),
                                                QStringLiteral("ActProbe20"), QStringLiteral("--run"),
                                                QStringLiteral("ActPN420")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QStringList headings;
    for (const QString& line : run.log)
        if (line.startsWith(QStringLiteral("===")) && line.size() == 41)
            headings << line;
    EXPECT_EQ(Std(headings), (std::vector<std::string>{"===Сохраняю установленные параметры======",
                                                        "===Загружаю тестовую программу===========",
                                                        "===Загружаю параметры по умолчанию=======",
                                                        "===Загружаю рабочую программу============"}));
    for (const QString& line : run.log)
        EXPECT_FALSE(line.startsWith(QLatin1Char('['))) << line.toStdString();
    const QDir backups(home.filePath(QStringLiteral("data/Kelvorn/TestPN420/virtual-station/eeprom")));
    EXPECT_EQ(backups.entryList({QStringLiteral("eeprom-*.hex")}, QDir::Files).size(), 1);
}

void WriteFile(const QString& path, const char* text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The unit's eight tests on the command channel in one unattended run on a healthy
// virtual station: every banner in order, "Верно" for the seven tests, and the
// adjustment ended by the unit.
TEST(ProgramRun, TheUnitsTestsRunUnattendedOneAfterTheOther)
{
    QTemporaryDir home;
    QStringList arguments{QStringLiteral("--virtual-station")};
    for (const char* action : {"ActTKeyboard", "ActTIndication", "ActTSound", "ActTTrinket", "ActTSensor", "ActTRelay",
                               "ActTLine", "ActLineAdjust"})
        arguments << QStringLiteral("--run") << QString::fromLatin1(action);
    const ProgramResult run = RunProgram(home, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    std::vector<std::string> banners;
    for (const QString& line : run.log)
        if (line.startsWith(QStringLiteral("======")) && line != QString(43, QLatin1Char('=')))
            banners.push_back(line.toStdString());
    EXPECT_EQ(banners, (std::vector<std::string>{
                           "======Проверка клавиатуры===================", "======Проверка индикации===================",
                           "======Проверка звука===================", "======Проверка брелка===================",
                           "======Проверка шлейфов===================", "======Проверка реле===================",
                           "======Проверка телефонной линии===================",
                           "======Настройка уровня передачи в линию==================="}));
    for (const char* label : {"STKeyboard=Верно", "STIndication=Верно", "STSound=Верно", "STTrinket=Верно",
                              "STSensor=Верно", "STRelay=Верно", "STLine=Верно"})
        EXPECT_TRUE(run.log.contains(QString::fromUtf8(label))) << label;
    for (const QString& line : run.log)
        EXPECT_FALSE(line.startsWith(QLatin1Char('['))) << line.toStdString();
    // The adjustment ends when the unit ends its generation: nothing after its start lines.
    const qsizetype adjust = run.log.indexOf(QStringLiteral("======Настройка уровня передачи в линию==================="));
    ASSERT_GE(adjust, 0);
    EXPECT_EQ(Std(run.log.mid(adjust + 1, 3)), (std::vector<std::string>{"Посылаю команду 2900",
                                                                          "Выполняется команда 29...", "STPower="}));
}

TEST(ProgramRun, UnitTestsFailUnattendedAsTheStandScenarioSays)
{
    const struct {
        const char* what;
        const char* action;
        const char* scenario;
        const char* line;   // a line the log must hold
        const char* label;  // the label line at the end
    } cases[] = {
        {"IND stuck", "ActTIndication", "stand ind stuck low\n", "Нет изменения уровня на вых. IND", "STIndication=Ошибка"},
        {"a loop fault", "ActTSensor", "unit 1501 result 0x40\n", "Напряжение шлейфа 3 больше максимума", "STSensor=Ошибка"},
        {"a silent telephone relay", "ActTLine", "stand relay stuck low\n", "нет изменения уровня", "STLine=Ошибка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("unit.scn"));
        WriteFile(path, c.scenario);
        const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"), path,
                                                    QStringLiteral("--run"), QString::fromLatin1(c.action)});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.log.contains(QString::fromUtf8(c.line))) << c.line;
        EXPECT_TRUE(run.log.contains(QString::fromUtf8(c.label))) << c.label;
    }
}

// "programmer real": the station talks to the programmer on COM1 of the ports folder,
// here avrprog-sim, whose own unit fails the General test; the built-in one would pass.
TEST(ProgramRun, ARealProgrammerTakesTheVirtualOnesPlaceWhenTheScenarioAsks)
{
    QTemporaryDir home;
    const QString unitScenario = home.filePath(QStringLiteral("unit.scn"));
    WriteFile(unitScenario, "unit 3D00 result 0xFB time 0\n");
    const QString stationScenario = home.filePath(QStringLiteral("station.scn"));
    WriteFile(stationScenario, "programmer real\n");
    SimulatorProcess simulator(AVRPROG_SIM_PATH,
                               {"--scenario", unitScenario.toStdString(), "--resync-gap-ms", "0"});
    const QString ports = home.filePath(QStringLiteral("Kelvorn/TestPN420/ports"));
    ASSERT_TRUE(QDir().mkpath(ports));
    ASSERT_TRUE(QFile::link(QString::fromStdString(simulator.SlavePath()), ports + QStringLiteral("/COM1")));

    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"),
                                                stationScenario, QStringLiteral("--run"), QStringLiteral("ActTGeneric")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_GE(run.log.size(), 15);
    EXPECT_EQ(Std(run.log.mid(9, 6)),
              (std::vector<std::string>{"======Общий тест===================", "Посылаю команду 3D00",
                                        "Выполняется команда 3D...", "Ошибка клавиатуры", "STPower=",
                                        "STGeneric=Ошибка"}));
}

// The power line and the power supply, unattended: the link test and the power-supply
// test one after the other, as the settings choose the unit's revision.
TEST(ProgramRun, PowerLineAndPowerSupplyTestsRunUnattended)
{
    const struct {
        const char* what;
        const char* settings;  // the stored settings, or nullptr for none
        const char* scenario;  // nullptr: none
        QStringList actions;
        std::vector<std::string> lines;  // each must be in the log
    } cases[] = {
        {"healthy unit, revision 5", "RbRev5_Checked=True\n", nullptr,
         {QStringLiteral("ActTNet"), QStringLiteral("ActTPower")},
         {"Версия сетевого контроллера 23", "Сетевой контроллер настроен", "Всего послано 50 пакетов",
          "Зафиксировано 0 ошибок", "Посылаю команду 3900", "STPower=Верно", "STNet=Верно"}},
        {"healthy unit, revision 6", "RbRev6_Checked=True\n", nullptr,
         {QStringLiteral("ActTNet"), QStringLiteral("ActTPower")},
         {"Версия сетевого контроллера 23", "Сетевой контроллер настроен", "Всего послано 50 пакетов",
          "Посылаю команду 4501", "STPower=Верно", "STNet=Верно"}},
        {"no revision chosen", nullptr, nullptr, {QStringLiteral("ActTPower")},
         {"Не выбран тип PN410R в параметрах: проверка не выполнена", "STPower=Ошибка"}},
        {"silent controller", "RbRev6_Checked=True\n", "network silent\n", {QStringLiteral("ActTNet")},
         {"[Ошибка] Ошибка чтения версии сетевого контроллера", "STNet=Ошибка"}},
        {"eleven lost answers", "RbRev6_Checked=True\n", "network lose after 39\n", {QStringLiteral("ActTNet")},
         {"Всего послано 50 пакетов", "Зафиксировано 11 ошибок", "STNet=Ошибка"}},
        {"supply never switched off", "RbRev5_Checked=True\n",
         "network supply never\noperator progress ok\noperator progress cancel after 5s\n", {QStringLiteral("ActTPower")},
         {"Выполняется команда 39...", "Операция прервана", "STPower=Ошибка"}},
        {"reception until the operator aborts", nullptr, "operator progress cancel after 5s\n",
         {QStringLiteral("ActRXPNet")},
         {"======Настройка приема по сети===================", "Сетевой контроллер настроен", "Операция прекращена"}},
        {"transmission until the operator aborts", nullptr, "operator progress cancel after 5s\n",
         {QStringLiteral("ActTRPNet")},
         {"======Настройка передачи по сети===================", "Связь с УОО установлена", "Операция прекращена"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        if (c.settings) {
            ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Kelvorn"))));
            WriteFile(home.filePath(QStringLiteral("Kelvorn/TestPN420.conf")),
                      (std::string("[TFmMain]\n") + c.settings).c_str());
        }
        QStringList arguments {QStringLiteral("--virtual-station")};
        for (const QString& action : c.actions)
            arguments << QStringLiteral("--run") << action;
        if (c.scenario) {
            const QString path = home.filePath(QStringLiteral("net.scn"));
            WriteFile(path, c.scenario);
            arguments << QStringLiteral("--scenario") << path;
        }
        const ProgramResult run = RunProgram(home, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const std::vector<std::string> log = Std(run.log);
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    }
}

TEST(ProgramRun, BadScenarioIsReportedAndNothingRuns)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("bad.scn"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unit 3D00 result FB\n");
    file.close();
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"), path,
                                      QStringLiteral("--run"), QStringLiteral("ActTGeneric")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Ошибка в сценарии, строка 1"))) << run.errors.toStdString();
    EXPECT_TRUE(run.log.isEmpty());
}

TEST(ProgramRun, UnknownActionIsRefused)
{
    QTemporaryDir home;
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--run"),
                                      QStringLiteral("ActNothing")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("ActNothing")));
}

}  // namespace
