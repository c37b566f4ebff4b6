// An end request from outside (SIGTERM) that comes while the station is in the middle of
// a test ends it as the operator would: the progress dialog as by "Прервать", an error
// box as by its OK, then the window, its settings saved. The request is sent once the
// dialog is seen up, never after a fixed sleep.
#include "station/ActionTable.h"
#include "WindowFixture.h"

#include "app/AbortDialog.h"
#include "app/EndRequest.h"
#include "app/EndSignals.h"
#include "sim/scenario/Scenario.h"

#include <QElapsedTimer>
#include <QTimer>

#include <csignal>

namespace {

#ifndef _WIN32
struct EndRequest : WindowFixture {
    // Runs the General test in the watched window and sends SIGTERM once `up` says the
    // dialog in question is showing.
    void RunAndEndWhen(TFmMain& window, const std::function<bool()>& up)
    {
        EndSignals endSignals;
        QObject::connect(&endSignals, &EndSignals::EndRequested, &window,
                         [&window] { EndAsTheOperatorWould(&window); });
        QTimer watch;
        watch.setInterval(1);
        QElapsedTimer since;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!sent && up()) {
                sent = true;
                since.start();
                std::raise(SIGTERM);
            } else if (sent && up() && since.elapsed() > 10'000) {
                // Still up long after the request: the fault this test looks for. The
                // dialog is ended here so that the suite goes on.
                stuck = true;
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                window.SFAbort->BtCancel->click();
            }
        });
        watch.start();
        window.GetStation().Execute(TActionId::ActTGeneric);
        watch.stop();
        EXPECT_TRUE(endSignals.Received());
        EXPECT_FALSE(stuck) << "the dialog stayed up after the request";
    }
    bool sent = false;
    bool stuck = false;
};

TEST_F(EndRequest, WhileTheProgressDialogIsUpTheTestIsAbortedAndTheWindowCloses)
{
    sim.Rescript(ParseScenario("unit 3D00 time never\n"));
    auto window = MakeWindow();
    window->show();
    RunAndEndWhen(*window, [&] { return window->SFAbort->isVisible(); });
    ASSERT_TRUE(sent);
    EXPECT_EQ(window->ResultText(TResultLabel::STGeneric), "Ошибка") << "aborted, as by \"Прервать\"";
    EXPECT_FALSE(window->SFAbort->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Store()->childGroups().contains(QStringLiteral("TFmMain"))) << "the settings saved";
}

TEST_F(EndRequest, WhileAnErrorBoxWaitsItIsClosedAndTheWindowToo)
{
    // The fixture's catcher leaves the box up, for the request to close.
    boxes.answer = [](QMessageBox&) { return true; };
    sim.Rescript(ParseScenario("programmer silent\n"));
    auto window = MakeWindow();
    window->show();
    RunAndEndWhen(*window, [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; });
    ASSERT_TRUE(sent);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Store()->childGroups().contains(QStringLiteral("TFmMain")));
}
#endif

}  // namespace
