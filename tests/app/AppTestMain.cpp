// The window's tests need a QApplication, set up as the program sets up its own; they
// run offscreen.
#include "app/ApplicationSetup.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform on Windows knows only the fonts of the folder QT_QPA_FONTDIR
    // names; under wine, which passes no QT_* variable on, scripts/windows names it here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR") && !qEnvironmentVariableIsEmpty("TESTPN_TEST_FONTS"))
        qputenv("QT_QPA_FONTDIR", qgetenv("TESTPN_TEST_FONTS"));
    // Keep the settings of whoever runs the tests out of reach.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    SetUpApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
