#pragma once
#include "app/FmMain.h"
#include "sim/station/VirtualStation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Answers every message box that comes up (with its default button, unless the test's
// `answer` clicks another) and keeps its text, so that a test never blocks on a modal box.
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text());
                titles.push_back(box->windowTitle());
                if (answer && answer(*box))
                    return;
                box->defaultButton() ? box->defaultButton()->click() : box->accept();
            }
        });
        timer_.start();
    }
    QStringList texts;
    QStringList titles;
    // Answers a box itself and returns true, or leaves it to the default button.
    std::function<bool(QMessageBox&)> answer;

private:
    QTimer timer_;
};

struct WindowFixture : ::testing::Test {
    QTemporaryDir dir;
    QString storePath = dir.filePath(QStringLiteral("TestPN420.ini"));
    VirtualStation sim;
    MessageBoxCatcher boxes;

    WindowFixture()
    {
        sim.stand.SetRecording(true);  // the tests look at the port
        // An unattended run of an earlier test ended the program's loops from outside
        // them, and Qt then ends every loop opened later at once: a message box would
        // return before anyone saw it. A loop of the application's own, run to its end,
        // clears that.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    std::unique_ptr<QSettings> Store() { return std::make_unique<QSettings>(storePath, QSettings::IniFormat); }
    std::unique_ptr<TFmMain> MakeWindow() { return std::make_unique<TFmMain>(sim.Devices(), Store()); }
};
