// The program itself, started as an operator's script would start it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProgramRun, VirtualStationStartsLogsAndSavesItsSettingsWhenIdle)
{
    QTemporaryDir home;
    const QString logPath = home.filePath(QStringLiteral("station.log"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TESTPN420_BINARY),
                  {QStringLiteral("--virtual-station"), QStringLiteral("--log-file"), logPath,
                   QStringLiteral("--quit-when-idle")});
    ASSERT_TRUE(program.waitForFinished(60'000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 10);  // nine lines, each ended
    EXPECT_EQ(lines[0].toStdString(), "LPT порт должен находиться в режиме SPP/EPP");
    EXPECT_EQ(lines[7].toStdString(), "УОО должно быть включено");
    EXPECT_EQ(lines[8].toStdString(), std::string(43, '='));
    EXPECT_TRUE(lines[9].isEmpty());

    QSettings store(home.filePath(QStringLiteral("Kelvorn/TestPN420.conf")), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("TFmMain"));
    EXPECT_EQ(store.childKeys().size(), 15);
    EXPECT_EQ(store.value(QStringLiteral("EdLPT_Text")).toString().toStdString(), "378");
    EXPECT_EQ(store.value(QStringLiteral("CBProtect_Checked")).toString().toStdString(), "True");
}

}  // namespace
