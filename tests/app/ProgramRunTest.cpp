// The program itself, started as an operator's script would start it.
#include "firmware/SettingsCopy.h"
#include "tests/support/EepromCopies.h"
#ifndef _WIN32
#include "sim/link/SimulatorProcess.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

struct ProgramResult {
    int exitCode = -1;
    QStringList log;  // the log file's lines, without the empty one after the last
    QStringList output;  // standard output's lines, the same way
    QString errors;
};

QStringList Lines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

QString LogPath(const QTemporaryDir& home) { return home.filePath(QStringLiteral("station.log")); }

// Where the program keeps what outlives a run. On Linux: the INI file and the data
// folder under the home the program is given (XDG_CONFIG_HOME, XDG_DATA_HOME). On
// Windows: the user's registry key, and the data folder in the home as well. The Windows
// test programs run in a wine prefix of their own (scripts/windows), where both belong
// to the test run alone; on a Windows PC the program runs are skipped, so a real
// station's settings are never touched.
#ifdef _WIN32
bool StoreBelongsToTheTests()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

std::unique_ptr<QSettings> Store(const QTemporaryDir&)
{
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Kelvorn\\TestPN420"),
                                       QSettings::NativeFormat);
}
#else
bool StoreBelongsToTheTests() { return true; }

std::unique_ptr<QSettings> Store(const QTemporaryDir& home)
{
    return std::make_unique<QSettings>(home.filePath(QStringLiteral("Kelvorn/TestPN420.conf")), QSettings::IniFormat);
}
#endif

// The data folder lies in the home on every platform: on Windows the program is told so
// by TESTPN_DATA_FOLDER (Prepare).
QString DataFolder(const QTemporaryDir& home) { return home.filePath(QStringLiteral("data/Kelvorn/TestPN420")); }

bool StoreSaved(const QTemporaryDir& home)
{
    return Store(home)->childGroups().contains(QStringLiteral("TFmMain"));
}

// A home for one program run or a few: a fresh temporary folder, and, where the store
// lives outside it, an empty store.
class Home : public QTemporaryDir {
public:
    Home()
    {
#ifdef _WIN32
        if (StoreBelongsToTheTests()) {
            Store(*this)->clear();
        }
#endif
    }
};

// Every program run writes the store; where it is not the tests' own, none runs.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!StoreBelongsToTheTests())
            GTEST_SKIP() << "the program would write into this user's own settings";
    }
};

// The program's surroundings: its settings, data and temporary files all in `home`.
void Prepare(QProcess& program, const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("TESTPN_DATA_FOLDER"), QDir::toNativeSeparators(DataFolder(home)));
    QDir(home.path()).mkpath(QStringLiteral("tmp"));
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TEMP"), QDir::toNativeSeparators(home.filePath(QStringLiteral("tmp"))));
    env.insert(QStringLiteral("TMP"), QDir::toNativeSeparators(home.filePath(QStringLiteral("tmp"))));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
}

ProgramResult Finish(QProcess& program, const QTemporaryDir& home, int waitMs = 120'000)
{
    ProgramResult run;
    if (!program.waitForFinished(waitMs)) {
        program.kill();
        program.waitForFinished();
        run.errors = QStringLiteral("the program did not end");
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.errors = QString::fromUtf8(program.readAllStandardError());
    run.output = Lines(program.readAllStandardOutput());
    QFile log(LogPath(home));
    if (log.open(QIODevice::ReadOnly))
        run.log = Lines(log.readAll());
    return run;
}

enum class Unattended { LogFileAndQuitWhenIdle, AsGiven };

ProgramResult RunProgram(const QTemporaryDir& home, QStringList arguments,
                         Unattended how = Unattended::LogFileAndQuitWhenIdle)
{
    QFile::remove(LogPath(home));
    QProcess program;
    Prepare(program, home);
    if (how == Unattended::LogFileAndQuitWhenIdle)
        arguments << QStringLiteral("--log-file") << LogPath(home) << QStringLiteral("--quit-when-idle");
    program.start(QStringLiteral(TESTPN420_BINARY), arguments);
    return Finish(program, home);
}

QString WriteFile(const QTemporaryDir& home, const char* name, const QByteArray& text)
{
    const QString path = home.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text);
    return path;
}

std::vector<std::string> Std(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& s : list)
        result.push_back(s.toStdString());
    return result;
}

TEST_F(ProgramRun, VirtualStationStartsLogsAndSavesItsSettingsWhenIdle)
{
    Home home;
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.log.size(), 9);
    EXPECT_EQ(run.log[0].toStdString(), "LPT порт должен находиться в режиме SPP/EPP");
    EXPECT_EQ(run.log[7].toStdString(), "УОО должно быть включено");
    EXPECT_EQ(run.log[8].toStdString(), std::string(43, '='));

    const auto store = Store(home);
    store->beginGroup(QStringLiteral("TFmMain"));
    EXPECT_EQ(store->childKeys().size(), 18);  // fifteen values and the window's place
    EXPECT_EQ(store->value(QStringLiteral("EdLPT_Text")).toString().toStdString(), "378");
    EXPECT_EQ(store->value(QStringLiteral("CBProtect_Checked")).toString().toStdString(), "True");
}

TEST_F(ProgramRun, GeneralTestRunsUnattendedAsTheScenarioSays)
{
    const struct {
        const char* what;
        const char* scenario;  // nullptr: none
        std::vector<std::string> tail;
        int exitCode;
    } cases[] = {
        {"healthy unit", nullptr,
         {"======Общий тест===================", "Посылаю команду 3D00", "Выполняется команда 3D...",
          "Операция завершена успешно", "STGeneric=Верно"},
         0},
        {"keyboard fault", "unit 3D00 result 0xFB\n",
         {"======Общий тест===================", "Посылаю команду 3D00", "Выполняется команда 3D...",
          "Ошибка клавиатуры", "STGeneric=Ошибка"},
         1},
        {"operator aborts", "operator progress cancel after 3s\n",
         {"======Общий тест===================", "Посылаю команду 3D00", "Выполняется команда 3D...",
          "Операция прекращена", "STGeneric=Ошибка"},
         1},
        {"abort refused", "unit 0900 reply 0000\n",
         {"======Общий тест===================", "[Ошибка] Не могу прервать операцию УОО", "STGeneric=Ошибка"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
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
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        // Start-up lines, the test, then its verdict.
        ASSERT_EQ(run.log.size(), static_cast<qsizetype>(9 + c.tail.size()));
        EXPECT_EQ(Std(run.log.mid(9)), c.tail);
    }
}

TEST_F(ProgramRun, MessageTestRunsUnattendedAsTheScenarioSays)
{
    const std::string banner = "======Проверка передачи сообщений===================";
    const std::vector<std::string> series = {
        "Посылаю команду 3110", "Выполняется команда 31...", "Начинаю прием серии сообщений...",
        "Принял  сообщение : PN410R: тестовое сообщение 1", "Принял  сообщение : PN410R: тестовое сообщение 2",
        "Принял  сообщение : PN410R: тестовое сообщение 3", "Жду завершения операции УПО..."};
    std::vector<std::string> healthy = {banner, "Серийный номер УПО  4711", "Смотрю устройство 0", "Открыл УПО (0)",
                                        "Очистка УПО", "Подготавливаю прием...", "Записываю в Reg0: 00H",
                                        "Записываю в Reg1: 00H", "Записываю в Reg2: 03H", "Записываю в Reg8: 02H",
                                        "Записываю в Reg6: 06H", "Записываю в Reg7: 07H", "Подготавливаю передачу..."};
    std::vector<std::string> firstPass = healthy;
    firstPass.insert(firstPass.end(), series.begin(), series.end());
    healthy = firstPass;
    healthy.insert(healthy.end(), series.begin(), series.end());
    healthy.insert(healthy.end(), {"УПО закрыто", "Операция завершена успешно", "STLineMsg=Верно"});
    std::vector<std::string> faulty = {banner, "Серийный номер УПО  4711", "Смотрю устройство 0", "Открыл УПО (0)",
                                       "Очистка УПО", "Подготавливаю прием...", "Записываю в Reg0: 00H",
                                       "Записываю в Reg1: 00H", "Записываю в Reg2: 03H", "Записываю в Reg8: 02H",
                                       "Записываю в Reg6: 06H", "Записываю в Reg7: 07H", "Подготавливаю передачу...",
                                       series[0], series[1], series[2], series[3],
                                       "Ошибка приема: ошибка  контрольной  суммы  (КС)", series[5], series[6],
                                       "УПО закрыто", "STLineMsg=Ошибка"};
    std::vector<std::string> refused = firstPass;
    refused.insert(refused.end(), {"УПО закрыто", "STLineMsg=Ошибка"});
    const struct {
        const char* what;
        const char* scenario;  // nullptr: none
        std::vector<std::string> tail;  // from the banner to the verdict
        int exitCode;
    } cases[] = {
        {"healthy receiver of the configured number", nullptr, healthy, 0},
        {"receiver missing", "receiver absent\n",
         {banner, "Серийный номер УПО  4711", "Смотрю устройство 0", "Устройство не подключено.",
          "Не удалось открыть УПО", "[Ошибка] Не удалось открыть УПО", "STLineMsg=Ошибка"},
         1},
        {"faulty message", "receiver faulty 12 message 2 series 1\n", faulty, 1},
        {"prompt of the second pass refused", "operator instruction ok\noperator instruction cancel\n", refused, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        {
            Store(home)->setValue(QStringLiteral("TFmMain/EdRQNum_Text"), QStringLiteral("4711"));
        }
        QStringList arguments{QStringLiteral("--virtual-station"), QStringLiteral("--run"), QStringLiteral("ActLineMsg")};
        if (c.scenario) {
            const QString path = home.filePath(QStringLiteral("receiver.scn"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.scenario);
            file.close();
            arguments << QStringLiteral("--scenario") << path;
        }
        const ProgramResult run = RunProgram(home, arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        // Start-up lines, the test, then its verdict (the only label written).
        EXPECT_EQ(Std(run.log.mid(9)), c.tail);
    }
}

TEST_F(ProgramRun, BothFirmwareLoadsRunUnattendedAndTheEepromIsBackedUp)
{
    Home home;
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
    const QDir backups(DataFolder(home) + QStringLiteral("/virtual-station/eeprom"));
    EXPECT_EQ(backups.entryList({QStringLiteral("eeprom-*.hex")}, QDir::Files).size(), 1);
}

// The unit's settings across a restart of the program between its two loads, as a line
// runs it: the test-firmware load, the program closed, the working load in a new run.
// Nobody answers the question in an unattended run: nothing reaches the chip and the run
// fails; the copy named on the command line, or the scenario's answer, writes the unit's
// own settings back.
TEST_F(ProgramRun, AUnitReadBeforeARestartGetsItsOwnSettingsOrNothing)
{
    Home home;
    Store(home)->setValue(QStringLiteral("TFmMain/CBSaveEEPROM_Checked"), QStringLiteral("True"));
    const QString virtualStation = QStringLiteral("--virtual-station");
    const QString run = QStringLiteral("--run");
    const ProgramResult probe = RunProgram(home, {virtualStation, run, QStringLiteral("ActProbe20")});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors.toStdString();
    const QString eeprom = DataFolder(home) + QStringLiteral("/virtual-station/eeprom");
    const QStringList copies = QDir(eeprom).entryList({QStringLiteral("eeprom-*.hex")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = QDir::toNativeSeparators(eeprom + QLatin1Char('/') + copies[0]);

    const auto loadHeadings = [](const ProgramResult& r) {
        int headings = 0;
        for (const QString& line : r.log)
            headings += line.startsWith(QStringLiteral("===Загружаю"));
        return headings;
    };
    // Asked, unanswered: cancelled before any chip operation; the unit still waits.
    const ProgramResult unanswered = RunProgram(home, {virtualStation, run, QStringLiteral("ActPN420")});
    EXPECT_EQ(unanswered.exitCode, 1) << unanswered.errors.toStdString();
    EXPECT_EQ(loadHeadings(unanswered), 0) << unanswered.log.join(QLatin1Char('\n')).toStdString();
    bool asked = false;
    for (const QString& line : unanswered.log)
        asked = asked || (line.startsWith(QStringLiteral("[Загрузка PN420] ")) && line.contains(copy));
    EXPECT_TRUE(asked) << unanswered.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(unanswered.log.contains(QStringLiteral("Загрузка отменена"))) << unanswered.log.join(QLatin1Char('\n')).toStdString();

    // A copy that will not do: said, nothing done, the run fails.
    const QString junk = WriteFile(home, "junk.hex", "not a copy\n");
    const ProgramResult refused = RunProgram(
        home, {virtualStation, run, QStringLiteral("ActPN420"), QStringLiteral("--eeprom-from"), junk});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(loadHeadings(refused), 0);

    // The scenario's operator answers "write its settings".
    const QString answers = WriteFile(home, "answers.scn", "operator settings copy\n");
    const ProgramResult answered =
        RunProgram(home, {virtualStation, QStringLiteral("--scenario"), answers, run, QStringLiteral("ActPN420")});
    EXPECT_EQ(answered.exitCode, 0) << answered.errors.toStdString();
    EXPECT_TRUE(answered.log.contains(QStringLiteral("Параметры из копии ") + copy))
        << answered.log.join(QLatin1Char('\n')).toStdString();
    // The completed load ended the wait: the next start asks nothing.
    EXPECT_FALSE(QFile::exists(DataFolder(home) + QStringLiteral("/virtual-station/unit-waiting.txt")));

    // The copy named on the command line: written without a question, every load of the run.
    const ProgramResult restored = RunProgram(home, {virtualStation, run, QStringLiteral("ActPN420"), run,
                                                     QStringLiteral("ActPN420"), QStringLiteral("--eeprom-from"), copy});
    EXPECT_EQ(restored.exitCode, 0) << restored.errors.toStdString();
    EXPECT_EQ(restored.log.count(QStringLiteral("Параметры из копии ") + copy), 2);
}

// The rare paths of a factory day on the virtual station, unattended, each after a new
// start: a damaged waiting record, a lost copy, another unit's copy named while a unit
// waits; each fails the run (1) with no factory block written. The waiting unit's own copy
// then writes its block (0), the working load continues the unit's run in the journal,
// and the report counts the unit once.
TEST_F(ProgramRun, TheRarePathsFailTheUnattendedRunAndTheUnitsOwnCopyContinuesItsRun)
{
    Home home;
    Store(home)->setValue(QStringLiteral("TFmMain/CBSaveEEPROM_Checked"), QStringLiteral("True"));
    Store(home)->setValue(QStringLiteral("Records/AskUnitNumber"), QStringLiteral("true"));
    const QString data = DataFolder(home) + QStringLiteral("/virtual-station");
    const auto numbered = [&](const char* number) {
        const QString name = QStringLiteral("number-%1.scn").arg(QLatin1String(number));
        return QStringList{QStringLiteral("--virtual-station"), QStringLiteral("--scenario"),
                           WriteFile(home, name.toUtf8().constData(),
                                     QByteArray("operator unit-number ") + number + "\n")};
    };
    const QStringList station = {QStringLiteral("--virtual-station")};
    const QString run = QStringLiteral("--run");
    const auto wroteFactory = [](const ProgramResult& r) {
        return r.log.contains(QStringLiteral("===Загружаю параметры по умолчанию======="));
    };
    const auto journalRows = [&] {
        std::vector<QStringList> rows;
        for (const QFileInfo& file : QDir(data + QStringLiteral("/journal")).entryInfoList({QStringLiteral("*.csv")}))
            for (const QString& line : Lines([&] {
                     QFile f(file.filePath());
                     return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                 }()).mid(1))
                rows.push_back(line.split(QLatin1Char(';')));
        return rows;
    };
    const auto copyOf = [&](const QString& number) {
        for (const QStringList& row : journalRows())
            if (row.value(2) == QStringLiteral("ActProbe20") && row.value(11) == number)
                return row.value(9);
        return QString();
    };

    // Z-9 goes through both loads; A-1 is read and waits.
    ASSERT_EQ(RunProgram(home, numbered("Z-9") + QStringList{run, QStringLiteral("ActProbe20"), run,
                                                             QStringLiteral("ActPN420")})
                  .exitCode,
              0);
    ASSERT_EQ(RunProgram(home, numbered("A-1") + QStringList{run, QStringLiteral("ActProbe20")}).exitCode, 0);
    const QString copyZ = copyOf(QStringLiteral("Z-9"));
    const QString copyA = copyOf(QStringLiteral("A-1"));
    ASSERT_FALSE(copyZ.isEmpty());
    ASSERT_FALSE(copyA.isEmpty());
    QString runA;
    for (const QStringList& row : journalRows())
        if (row.value(11) == QStringLiteral("A-1"))
            runA = row.value(10);
    const QStringList records = QDir(data + QStringLiteral("/units-waiting")).entryList(QDir::Files);
    ASSERT_EQ(records.size(), 1) << "A-1 alone waits";
    const QString record = data + QStringLiteral("/units-waiting/") + records[0];

    const struct {
        const char* what;
        std::function<void()> arrange;
        QStringList arguments;
        std::function<void()> undo;
    } paths[] = {
        {"a damaged waiting record",
         [&] {
             QFile::rename(record, record + QStringLiteral(".kept"));
             WriteFile(home, "damaged", "\x01\x02 not a record");
             QFile::copy(home.filePath(QStringLiteral("damaged")), record);
         },
         {run, QStringLiteral("ActPN420")},
         [&] {
             QFile::remove(record);
             QFile::rename(record + QStringLiteral(".kept"), record);
         }},
        {"a lost copy", [&] { QFile::rename(copyA, copyA + QStringLiteral(".away")); },
         {run, QStringLiteral("ActPN420")}, [&] { QFile::rename(copyA + QStringLiteral(".away"), copyA); }},
        {"another unit's copy named", [] {}, {run, QStringLiteral("ActPN420"), QStringLiteral("--eeprom-from"), copyZ},
         [] {}},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        path.arrange();
        const ProgramResult refused = RunProgram(home, station + path.arguments);
        path.undo();
        EXPECT_EQ(refused.exitCode, 1) << refused.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(wroteFactory(refused)) << refused.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(refused.log.contains(QStringLiteral("===Загружаю рабочую программу============")));
        EXPECT_TRUE(QFile::exists(record)) << "A-1 still waits";
    }

    const ProgramResult own =
        RunProgram(home, station + QStringList{run, QStringLiteral("ActPN420"), QStringLiteral("--eeprom-from"), copyA});
    EXPECT_EQ(own.exitCode, 0) << own.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(wroteFactory(own));
    const QStringList last = journalRows().back();
    EXPECT_EQ(last.value(2).toStdString(), "ActPN420");
    EXPECT_EQ(last.value(10).toStdString(), runA.toStdString()) << "the working load continues A-1's run";
    EXPECT_EQ(last.value(11).toStdString(), "A-1");
    EXPECT_FALSE(QFile::exists(record)) << "A-1 is finished";

    QProcess report;
    Prepare(report, home);
    report.start(QStringLiteral(TESTPN420_BINARY), {QStringLiteral("--report"), QStringLiteral("--virtual-station"),
                                                    QStringLiteral("--format"), QStringLiteral("csv"),
                                                    QStringLiteral("--out"), QStringLiteral("-")});
    const ProgramResult csv = Finish(report, home);
    ASSERT_EQ(csv.exitCode, 0) << csv.errors.toStdString();
    const QStringList units = csv.output.mid(1);
    EXPECT_EQ(units.size(), 2) << csv.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(units.filter(QStringLiteral("A-1")).size(), 1) << csv.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(units.filter(QStringLiteral("Z-9")).size(), 1) << csv.output.join(QLatin1Char('\n')).toStdString();
}

// The EEPROM copy that cannot be kept (a file where its folder should be): the test-firmware
// load stops before its firmware, the unattended run reports the error box and ends as
// failed. (The working load that follows writes the factory block: "keep the unit's
// settings" is not ticked here.)
TEST_F(ProgramRun, EepromBackupThatCannotBeKeptFailsTheUnattendedRun)
{
    Home home;
    ASSERT_TRUE(QDir().mkpath(DataFolder(home) + QStringLiteral("/virtual-station")));
    ASSERT_FALSE(WriteFile(home, "data/Kelvorn/TestPN420/virtual-station/eeprom", "not a folder").isEmpty());
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--run"),
                                                QStringLiteral("ActProbe20"), QStringLiteral("--run"),
                                                QStringLiteral("ActPN420")});
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    int boxes = 0;
    for (const QString& line : run.log)
        boxes += line.startsWith(QStringLiteral("[Программа TestPN420] Копия EEPROM не сохранена: "));
    EXPECT_EQ(boxes, 1) << run.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("===Загружаю тестовую программу===========")));
    EXPECT_TRUE(run.log.contains(QStringLiteral("===Загружаю рабочую программу============")));
}

#ifndef _WIN32
// A log copy that stops being written (a full disk) is said once on standard error and
// fails the run; the station's own work is not affected.
TEST_F(ProgramRun, LogFileThatCannotBeWrittenIsReportedAndFailsTheRun)
{
    Home home;
    const ProgramResult run = RunProgram(home,
                                         {QStringLiteral("--virtual-station"), QStringLiteral("--log-file"),
                                          QStringLiteral("/dev/full"), QStringLiteral("--quit-when-idle")},
                                         Unattended::AsGiven);
    EXPECT_EQ(run.exitCode, 1);
    // Qt may add its own warnings; the station's line comes once however many lines fail.
    EXPECT_EQ(run.errors.count(QStringLiteral("testpn420: не удается записать протокол в /dev/full\n")), 1)
        << run.errors.toStdString();
}
#endif

// A journal record that reaches neither the journal nor its pending folder is said in
// the log and fails the unattended run, as a lost EEPROM copy does.
TEST_F(ProgramRun, ALostJournalRecordFailsTheRun)
{
    Home home;
    const QString records = DataFolder(home) + QStringLiteral("/virtual-station");
    ASSERT_TRUE(QDir().mkpath(records));
    for (const char* place : {"/journal", "/journal-pending"}) {
        QFile blocker(records + QLatin1String(place));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    }
    const ProgramResult run =
        RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--run"), QStringLiteral("ActTGeneric")});
    EXPECT_EQ(run.exitCode, 1);
    bool told = false;
    for (const QString& line : run.log)
        told = told || line.startsWith(QStringLiteral("Запись журнала проверок потеряна: "));
    EXPECT_TRUE(told) << run.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("STGeneric=Верно")));
}

#ifndef _WIN32
// A file that may grow no further (a size limit, a quota) gives the write error the
// journal handles (the record waits), never the signal that would end the program in the
// middle of a record.
TEST_F(ProgramRun, AFileSizeLimitGivesAWriteErrorNotTheEndOfTheProgram)
{
    Home home;
    constexpr qint64 kLimit = 4 * 1024 * 1024;
    const QString journal = DataFolder(home) + QStringLiteral("/virtual-station/journal");
    ASSERT_TRUE(QDir().mkpath(journal));
    {
        QFile full(journal + QStringLiteral("/2026-12-PN-1.csv"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        const QByteArray row = QByteArray(99, 'x') + "\n";
        for (qint64 written = 0; written + row.size() < kLimit - 4; written += row.size())
            full.write(row);
    }
    const QString scenario =
        home.filePath(QStringLiteral("station.scn"));
    {
        QFile file(scenario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("station PN-1\ncalendar 2026-12-15 08:00:00\n");
    }
    QProcess program;
    Prepare(program, home);
    program.setChildProcessModifier([] {
        const struct rlimit limit{static_cast<rlim_t>(kLimit), static_cast<rlim_t>(kLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(QStringLiteral(TESTPN420_BINARY),
                  {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"), scenario, QStringLiteral("--run"),
                   QStringLiteral("ActTGeneric")});
    const ProgramResult run = Finish(program, home);
    ASSERT_NE(run.exitCode, -1) << "ended by a signal";
    bool waits = false;
    for (const QString& line : run.output)
        waits = waits || line.startsWith(QStringLiteral("Журнал проверок не записан: "));
    EXPECT_TRUE(waits) << run.output.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(DataFolder(home) + QStringLiteral("/virtual-station/journal-pending/2026-12-PN-1.csv")));
}
#endif

void WriteFile(const QString& path, const char* text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The unit's eight tests on the command channel in one unattended run on a healthy
// virtual station: every banner in order, "Верно" for the seven tests, and the
// adjustment ended by the unit.
TEST_F(ProgramRun, TheUnitsTestsRunUnattendedOneAfterTheOther)
{
    Home home;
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
                                                                          "Выполняется команда 29...", "STKeyboard=Верно"}));
}

TEST_F(ProgramRun, UnitTestsFailUnattendedAsTheStandScenarioSays)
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
        Home home;
        const QString path = home.filePath(QStringLiteral("unit.scn"));
        WriteFile(path, c.scenario);
        const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"), path,
                                                    QStringLiteral("--run"), QString::fromLatin1(c.action)});
        EXPECT_EQ(run.exitCode, 1) << "a failed test fails the run " << run.errors.toStdString();
        EXPECT_TRUE(run.log.contains(QString::fromUtf8(c.line))) << c.line;
        EXPECT_TRUE(run.log.contains(QString::fromUtf8(c.label))) << c.label;
    }
}

#ifdef _WIN32
// "programmer real" on Windows: the station talks to the programmer on the system's COM8,
// which scripts/windows links to an avrprog-sim with a healthy unit on the build machine,
// through the Win32 serial layer.
TEST_F(ProgramRun, ARealProgrammerTakesTheVirtualOnesPlaceWhenTheScenarioAsks)
{
    const char* ports = std::getenv("TESTPN_WINE_PORTS");
    if (!ports || std::string_view(ports).find("COM8") == std::string_view::npos)
        GTEST_SKIP() << "no simulated programmer on COM8 (scripts/windows starts it)";
    Home home;
    const QString stationScenario = home.filePath(QStringLiteral("station.scn"));
    WriteFile(stationScenario, "programmer real\n");
    Store(home)->setValue(QStringLiteral("TFmMain/CmBCOM_ItemIndex"), QStringLiteral("7"));  // COM8

    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"),
                                                stationScenario, QStringLiteral("--run"), QStringLiteral("ActTGeneric")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_GE(run.log.size(), 14) << run.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Std(run.log.mid(9)),
              (std::vector<std::string>{"======Общий тест===================", "Посылаю команду 3D00",
                                        "Выполняется команда 3D...", "Операция завершена успешно", "STGeneric=Верно"}));
}
#else
// The line's own case, through the real serial layer to a programmer whose chip outlives
// the program's runs: a unit holding its settings gets its test firmware, the program is
// started anew, and its working firmware comes with the settings from the copy. Without
// the copy the new start writes nothing and says why. A further test-firmware load reads
// the unit's own block back.
TEST_F(ProgramRun, OverTheSerialLinkAUnitsOwnSettingsComeBackFromItsCopyAfterARestart)
{
    Home home;
    const QString stationScenario = WriteFile(home, "station.scn", "programmer real\n");
    SimulatorProcess simulator(AVRPROG_SIM_PATH, {"--unit", "--resync-gap-ms", "0"});
    const QString ports = home.filePath(QStringLiteral("Kelvorn/TestPN420/ports"));
    ASSERT_TRUE(QDir().mkpath(ports));
    ASSERT_TRUE(QFile::link(QString::fromStdString(simulator.SlavePath()), ports + QStringLiteral("/COM1")));
    Store(home)->setValue(QStringLiteral("TFmMain/CBSaveEEPROM_Checked"), QStringLiteral("True"));
    const QStringList onTheLine = {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"), stationScenario};
    const auto runs = [&](QStringList more) { return RunProgram(home, onTheLine + more); };
    const QString run = QStringLiteral("--run");
    const QString eeprom = DataFolder(home) + QStringLiteral("/virtual-station/eeprom");
    // The copy the last load wrote: the one name not seen before (two may share a second).
    QStringList seen;
    const auto newestCopy = [&] {
        QString added;
        for (const QString& name : QDir(eeprom).entryList({QStringLiteral("eeprom-*.hex")}, QDir::Files))
            if (!seen.contains(name)) {
                added = QDir::toNativeSeparators(eeprom + QLatin1Char('/') + name);
                seen << name;
            }
        return added;
    };

    // A unit that holds a customer's settings (the factory-fresh chip gets them first).
    const EepromImage customer = CustomerImage(13);
    const QString customerFile = WriteFile(home, "customer.hex", QByteArray::fromStdString(HexOf(customer)));
    const ProgramResult prepared = runs({run, QStringLiteral("ActPN420"), QStringLiteral("--eeprom-from"), customerFile});
    ASSERT_EQ(prepared.exitCode, 0) << prepared.log.join(QLatin1Char('\n')).toStdString();

    const ProgramResult probe = runs({run, QStringLiteral("ActProbe20")});
    ASSERT_EQ(probe.exitCode, 0) << probe.log.join(QLatin1Char('\n')).toStdString();
    const QString copy = newestCopy();
    ASSERT_FALSE(copy.isEmpty());

    const ProgramResult unasked = runs({run, QStringLiteral("ActPN420")});
    EXPECT_EQ(unasked.exitCode, 1);
    for (const QString& line : unasked.log)
        EXPECT_FALSE(line.startsWith(QStringLiteral("===Загружаю"))) << line.toStdString();
    EXPECT_TRUE(unasked.log.contains(QStringLiteral("Загрузка отменена")));

    const ProgramResult restored = runs({run, QStringLiteral("ActPN420"), QStringLiteral("--eeprom-from"), copy});
    EXPECT_EQ(restored.exitCode, 0) << restored.log.join(QLatin1Char('\n')).toStdString();

    const ProgramResult check = runs({run, QStringLiteral("ActProbe20")});
    ASSERT_EQ(check.exitCode, 0);
    const QString again = newestCopy();
    ASSERT_NE(again, copy);
    const EepromImage read = ReadSettingsCopy(again.toStdString());
    EXPECT_TRUE(std::equal(read.begin() + kSettingsFirst, read.begin() + kSettingsChecksum + 1,
                           customer.begin() + kSettingsFirst))
        << "the unit holds its own settings block again";
}

// "programmer real": the station talks to the programmer on COM1 of the ports folder,
// here avrprog-sim, whose own unit fails the General test; the built-in one would pass.
TEST_F(ProgramRun, ARealProgrammerTakesTheVirtualOnesPlaceWhenTheScenarioAsks)
{
    Home home;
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
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    ASSERT_GE(run.log.size(), 14);
    EXPECT_EQ(Std(run.log.mid(9, 5)),
              (std::vector<std::string>{"======Общий тест===================", "Посылаю команду 3D00",
                                        "Выполняется команда 3D...", "Ошибка клавиатуры", "STGeneric=Ошибка"}));
}
#endif

// The power line and the power supply, unattended: the link test and the power-supply
// test one after the other, as the settings choose the unit's revision.
TEST_F(ProgramRun, PowerLineAndPowerSupplyTestsRunUnattended)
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
        Home home;
        if (c.settings) {
            const auto store = Store(home);
            for (const QString& line : QString::fromUtf8(c.settings).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const qsizetype equals = line.indexOf(QLatin1Char('='));
                store->setValue(QStringLiteral("TFmMain/") + line.left(equals), line.mid(equals + 1));
            }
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
        // A failed test or an error's message box fails the run; an adjustment has no verdict.
        const bool passes = std::any_of(c.lines.begin(), c.lines.end(), [](const std::string& line) {
                                return line.ends_with("=Ошибка");
                            }) == false;
        EXPECT_EQ(run.exitCode, passes ? 0 : 1) << run.errors.toStdString();
        const std::vector<std::string> log = Std(run.log);
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    }
}

TEST_F(ProgramRun, BadScenarioIsReportedAndNothingRuns)
{
    Home home;
    const QString path = home.filePath(QStringLiteral("bad.scn"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unit 3D00 result FB\n");
    file.close();
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"), path,
                                      QStringLiteral("--run"), QStringLiteral("ActTGeneric")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Ошибка в сценарии, строка 1"))) << run.errors.toStdString();
    // The script's reader finds the reason in the log too, and nothing ran.
    ASSERT_EQ(run.log.size(), 1);
    EXPECT_TRUE(run.log[0].startsWith(QStringLiteral("[Программа TestPN420] Ошибка в сценарии, строка 1")))
        << run.log[0].toStdString();
}

TEST_F(ProgramRun, UnknownActionIsRefused)
{
    Home home;
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--run"),
                                      QStringLiteral("ActNothing")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("ActNothing")));
}

TEST_F(ProgramRun, UnattendedRunAlwaysEnds)
{
    const QString generic = QStringLiteral("ActTGeneric");
    const struct {
        const char* what;
        QStringList arguments;
        Unattended how;
        std::vector<std::string> after;  // the lines after the start-up's nine
    } cases[] = {
        // "Выход" closes the window; the run ends there, the test after it is not run.
        {"exit first", {QStringLiteral("--run"), QStringLiteral("ActExit"), QStringLiteral("--run"), generic},
         Unattended::LogFileAndQuitWhenIdle, {}},
        {"exit first, no --quit-when-idle",
         {QStringLiteral("--run"), QStringLiteral("ActExit"), QStringLiteral("--run"), generic},
         Unattended::AsGiven, {}},
        {"a test, no --quit-when-idle", {QStringLiteral("--run"), generic}, Unattended::AsGiven,
         {"======Общий тест===================", "Посылаю команду 3D00", "Выполняется команда 3D...",
          "Операция завершена успешно", "STGeneric=Верно"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        QStringList arguments = QStringList{QStringLiteral("--virtual-station")} + c.arguments;
        if (c.how == Unattended::AsGiven)
            arguments << QStringLiteral("--log-file") << LogPath(home);
        const ProgramResult run = RunProgram(home, arguments, c.how);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_GE(run.log.size(), 9);
        EXPECT_EQ(Std(run.log.mid(9)), c.after);
        EXPECT_TRUE(StoreSaved(home)) << "settings saved";
    }
}

TEST_F(ProgramRun, VerdictsAreTheLabelsAsEachTestLeftThem)
{
    // The test-firmware load after the test clears every label; the test's verdict
    // stands all the same, and the load, which has no label, adds no line.
    Home home;
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--run"),
                                                QStringLiteral("ActTGeneric"), QStringLiteral("--run"),
                                                QStringLiteral("ActProbe20")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QStringList verdicts;
    for (const QString& line : run.log)
        if (line.startsWith(QStringLiteral("ST")))
            verdicts << line;
    EXPECT_EQ(Std(verdicts), std::vector<std::string>{"STGeneric=Верно"});
    ASSERT_FALSE(run.log.isEmpty());
    EXPECT_EQ(run.log.back().toStdString(), "STGeneric=Верно");
}

TEST_F(ProgramRun, UnattendedRunWithoutALogFileWritesTheLogToStandardOutput)
{
    Home home;
    const ProgramResult run = RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--run"),
                                                QStringLiteral("ActTGeneric")},
                                         Unattended::AsGiven);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.output.size(), 9 + 5);
    EXPECT_EQ(run.output[0].toStdString(), "LPT порт должен находиться в режиме SPP/EPP");
    EXPECT_EQ(run.output.back().toStdString(), "STGeneric=Верно");
}

#ifndef _WIN32
// Both help options the help lists show it and end, the report's as well; neither starts
// a station nor makes a report. (A windowed program on Windows shows its help in a box.)
TEST_F(ProgramRun, EveryHelpOptionShowsTheHelpAndEnds)
{
    Home home;
    const QStringList arguments[] = {
        {QStringLiteral("--help")},
        {QStringLiteral("--help-all")},
        {QStringLiteral("--virtual-station"), QStringLiteral("--help-all")},
        {QStringLiteral("--report"), QStringLiteral("--help-all"), QStringLiteral("--out"), LogPath(home)},
    };
    for (const QStringList& given : arguments) {
        SCOPED_TRACE(given.join(QLatin1Char(' ')).toStdString());
        const ProgramResult run = RunProgram(home, given, Unattended::AsGiven);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_FALSE(run.output.isEmpty());
        EXPECT_TRUE(run.output.front().startsWith(QStringLiteral("Использование: "))) << run.output.front().toStdString();
        EXPECT_FALSE(QFile::exists(LogPath(home)));
    }
}
#endif

TEST_F(ProgramRun, UsageErrorsEndWithCodeTwoBeforeAnythingRuns)
{
    Home home;
    const QString scenario = WriteFile(home, "fine.scn", "unit 3D00 result 0\n");
    const QString log = LogPath(home);
    const QString virtualStation = QStringLiteral("--virtual-station");
    const QString generic = QStringLiteral("ActTGeneric");
    const struct {
        const char* what;
        QStringList arguments;
    } cases[] = {
        {"unknown action", {virtualStation, QStringLiteral("--run"), QStringLiteral("ActNothing")}},
        {"unknown option", {virtualStation, QStringLiteral("--fast")}},
        {"stray argument", {virtualStation, generic}},
        {"log file in a folder that is not there",
         {virtualStation, QStringLiteral("--log-file"), home.filePath(QStringLiteral("no/such/folder/station.log")),
          QStringLiteral("--run"), generic}},
        {"log file twice",
         {virtualStation, QStringLiteral("--log-file"), log, QStringLiteral("--log-file"), log, QStringLiteral("--run"),
          generic}},
        {"scenario twice",
         {virtualStation, QStringLiteral("--scenario"), scenario, QStringLiteral("--scenario"), scenario,
          QStringLiteral("--run"), generic}},
        {"virtual station twice", {virtualStation, virtualStation, QStringLiteral("--run"), generic}},
        {"scenario without the virtual station", {QStringLiteral("--scenario"), scenario, QStringLiteral("--run"), generic}},
        {"a copy without a working load to take it",
         {virtualStation, QStringLiteral("--eeprom-from"), scenario, QStringLiteral("--run"), generic}},
        {"a copy without anything to run", {virtualStation, QStringLiteral("--eeprom-from"), scenario}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        const ProgramResult run = RunProgram(home, c.arguments, Unattended::AsGiven);
        EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("testpn420: "))) << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty()) << run.output.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(QFile::exists(log));
    }
}

#ifndef _WIN32
// Over ssh or from cron there is no display: an unattended run needs none and works, the
// window is refused in the program's own words, a usage error stays one; Qt never ends
// the program in its own English by an abort.
TEST_F(ProgramRun, WithoutADisplayAnUnattendedRunWorksAndTheWindowIsRefusedInOurWords)
{
    Home home;
    const QString virtualStation = QStringLiteral("--virtual-station");
    const struct {
        const char* what;
        QStringList arguments;
        int exitCode;
        const char* said;  // on standard error
    } cases[] = {
        {"unattended", {virtualStation, QStringLiteral("--run"), QStringLiteral("ActTGeneric"), QStringLiteral("--log-file"), LogPath(home)}, 0, ""},
        {"the window", {virtualStation}, 1, "testpn420: нет экрана для окна программы"},
        {"a usage error", {virtualStation, QStringLiteral("--fast")}, 2, "testpn420: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(LogPath(home));
        QProcess program;
        Prepare(program, home);
        QProcessEnvironment env = program.processEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TESTPN420_BINARY), c.arguments);
        const ProgramResult run = Finish(program, home);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.said))) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("platform plugin"))) << run.errors.toStdString();
        EXPECT_EQ(run.log.contains(QStringLiteral("STGeneric=Верно")), c.exitCode == 0);
    }
}

// Polls until the condition holds; false when it did not within a minute.
bool WaitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60'000) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return false;
}

QStringList LogLines(const QTemporaryDir& home)
{
    QFile log(LogPath(home));
    return log.open(QIODevice::ReadOnly) ? Lines(log.readAll()) : QStringList{};
}

// A log file that is no file to append to is refused at once: a FIFO that nobody reads
// would otherwise hold the start for good, past an end signal too.
TEST_F(ProgramRun, ALogFileThatIsAFifoOrAFolderIsRefusedAtOnce)
{
    Home home;
    const QString fifo = home.filePath(QStringLiteral("station.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, home.path()}) {
        SCOPED_TRACE(path.toStdString());
        QProcess program;
        Prepare(program, home);
        program.start(QStringLiteral(TESTPN420_BINARY), {QStringLiteral("--virtual-station"), QStringLiteral("--log-file"),
                                                         path, QStringLiteral("--run"), QStringLiteral("ActTGeneric")});
        const ProgramResult run = Finish(program, home, 10'000);
        EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("testpn420: не удается открыть файл протокола ") + path))
            << run.errors.toStdString();
    }
}

// (On Windows the end requests come as console events; a windowed program has no console.)
TEST_F(ProgramRun, EndSignalClosesTheWindowSavesTheSettingsAndRemovesTheDemoFolder)
{
    const struct {
        const char* what;
        int signalNumber;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP (terminal closed)", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        QProcess program;
        Prepare(program, home);
        program.start(QStringLiteral(TESTPN420_BINARY),
                      {QStringLiteral("--virtual-station"), QStringLiteral("--log-file"), LogPath(home)});
        ASSERT_TRUE(program.waitForStarted());
        // Up and idle once the start-up's nine lines are in the log.
        WaitUntil([&] { return LogLines(home).size() >= 9; });
        const QDir tmp(home.filePath(QStringLiteral("tmp")));
        const QStringList demo{QStringLiteral("testpn420-demo-*")};
        EXPECT_EQ(tmp.entryList(demo, QDir::Dirs).size(), 1) << "the demonstration firmware's folder";
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), c.signalNumber), 0);
        const ProgramResult run = Finish(program, home);
        EXPECT_EQ(run.exitCode, 0) << "ended on its own: " << run.errors.toStdString();
        EXPECT_TRUE(tmp.entryList(demo, QDir::Dirs).isEmpty());
        EXPECT_EQ(Store(home)->value(QStringLiteral("TFmMain/EdLPT_Text")).toString().toStdString(), "378");
    }
}

// A message box of the start-up waits for its OK in an event loop of its own, before
// the window's: the first SIGTERM must close it and end the program all the same, with
// the code the box's cause gives (a scenario that does not load: 2; the window: 0).
TEST_F(ProgramRun, EndSignalClosesAMessageBoxThatWaitsForItsOk)
{
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot;
    const QStringList demo{QStringLiteral("testpn420-demo-*")};
    const struct {
        const char* what;
        bool scenarioIsAFolder;        // else a stored value that does not parse
        int exitCode;
    } cases[] = {
        {"a scenario that is a folder", true, 2},
        {"a stored setting that does not read", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        const QDir tmp(home.filePath(QStringLiteral("tmp")));
        QStringList arguments{QStringLiteral("--virtual-station"), QStringLiteral("--log-file"), LogPath(home)};
        if (c.scenarioIsAFolder)
            arguments << QStringLiteral("--scenario") << home.path();
        else
            Store(home)->setValue(QStringLiteral("TFmMain/CmBCOM_ItemIndex"), QStringLiteral("COM5"));
        QProcess program;
        Prepare(program, home);
        program.start(QStringLiteral(TESTPN420_BINARY), arguments);
        ASSERT_TRUE(program.waitForStarted());
        // The scenario's box is written to the log just before it shows; the settings'
        // box comes once the virtual station (and its demonstration folder) is up.
        ASSERT_TRUE(WaitUntil([&] {
            return c.scenarioIsAFolder ? LogLines(home).size() == 1 : !tmp.entryList(demo, folders).isEmpty();
        }));
        QThread::msleep(300);  // the box up and waiting
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        // Without a second signal: the program must end on the first one.
        const ProgramResult run = Finish(program, home, 20'000);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE(tmp.entryList(demo, folders).isEmpty()) << "the demonstration folder removed";
        if (!c.scenarioIsAFolder) {
            // The window closed as the operator would close it: the settings saved, the
            // unreadable value written anew with the one in use.
            EXPECT_EQ(Store(home)->value(QStringLiteral("TFmMain/CmBCOM_ItemIndex")).toString().toStdString(), "0");
        }
    }
}
#endif

// A shift's unattended run on the virtual station: the scenario names the station, sets
// its calendar and answers the question for the unit's number, which the stored settings
// switch on; every record of the unit carries its run and number.
TEST_F(ProgramRun, UnattendedRunsAnswerTheUnitNumberAndTheirRunsAreNamedByTheScenario)
{
    const struct {
        const char* what;
        const char* answer;
        bool loaded;
    } cases[] = {
        {"a number", "operator unit-number A-1\n", true},
        {"Отмена", "operator unit-number cancel\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        Store(home)->setValue(QStringLiteral("Records/AskUnitNumber"), QStringLiteral("true"));
        const QString scenario = home.filePath(QStringLiteral("unit.scn"));
        WriteFile(home, "unit.scn", QByteArray("station shift-1\ncalendar 2026-12-15 08:00:00\n") + c.answer);
        const ProgramResult run =
            RunProgram(home, {QStringLiteral("--virtual-station"), QStringLiteral("--scenario"), scenario,
                              QStringLiteral("--run"), QStringLiteral("ActProbe20"), QStringLiteral("--run"),
                              QStringLiteral("ActTGeneric")});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.log.contains(QStringLiteral("Загрузка отменена")), !c.loaded);

        QByteArray journal;
        const QDir folder(DataFolder(home) + QStringLiteral("/virtual-station/journal"));
        for (const QString& name : folder.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            journal += file.readAll();
        }
        const QString text = QString::fromUtf8(journal);
        // The load's record and the test's, or the test's alone when the load was cancelled.
        EXPECT_EQ(text.count(QStringLiteral("shift-1-20261215-0800")), c.loaded ? 2 : 1) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("A-1")), c.loaded ? 2 : 0) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("ActProbe20")), c.loaded);
    }
}

}  // namespace
