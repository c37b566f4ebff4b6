#include "StationWindows.h"

#include "sim/station/VirtualStation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>

StationWindows::StationWindows(StationDevices devices, std::unique_ptr<QSettings> store, FmMainOptions options,
                               VirtualStation* simulated, std::string_view scenarioText)
{
    const bool withStand = simulated && !options.unattended;
    if (withStand)
        options.showVirtualStand = [this] { ShowStand(); };
    main_ = std::make_unique<TFmMain>(devices, std::move(store), std::move(options));
    if (!withStand)
        return;
    // People watching the virtual station see the waits as long as on the real one, and
    // the windows stay live through them: the training stand's panel redraws and takes
    // its switches during a test's long settle, as the window does between its polls.
    simulated->clock.SetRealTimePacing(true, [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    TFmMain* main = main_.get();
    stand_ = std::make_unique<VirtualStandWindow>(
        *simulated, scenarioText,
        [main](bool scripted, const OperatorScript& script) { main->SetScriptedOperator(scripted, script); });
    // What the trainer does goes into the station's log among the station's own lines, so
    // the day's log tells afterwards which fault the trainee met in which test.
    // Through the station's records, as the window's own lines go.
    stand_->SetLog([main](const std::string& line) { main->GetStation().LogLine(line); });
    // The trainer's arrangement of the panel is kept with the station's settings.
    stand_->SetStore(&main->Store());
    // The panel is a tool beside the window: closing the window ends the program even
    // while the panel is open.
    stand_->setAttribute(Qt::WA_QuitOnClose, false);
}

StationWindows::~StationWindows() = default;

void StationWindows::Show()
{
    main_->show();
    if (!stand_)
        return;
    // Beside the main window: in two columns where they fit there, else on its tabs,
    // unless the trainer has chosen. Where the panel fits beside the window only with the
    // window at the screen's edge, the window goes there; where it does not fit at all,
    // the system places it.
    if (const QScreen* screen = main_->screen()) {
        const QRect area = screen->availableGeometry();
        QRect window = main_->frameGeometry();
        // A title bar and borders the window system may add to the panel.
        constexpr int kFrame = 16;
        if (!stand_->ArrangementChosen() && window.width() + stand_->width() + kFrame > area.width())
            stand_->Arrange(VirtualStandWindow::Arrangement::Tabs);
        const int width = stand_->width() + kFrame;
        const bool rightRoom = window.right() + width < area.right();
        const bool leftRoom = window.left() - width > area.left();
        if (!rightRoom && !leftRoom && window.width() + width <= area.width()) {
            main_->move(area.left(), window.top());
            window = main_->frameGeometry();
        }
        if (window.right() + width <= area.right())
            stand_->move(window.right() + 1, window.top());
        else if (window.left() - width >= area.left())
            stand_->move(window.left() - width, window.top());
    }
    stand_->show();
}

void StationWindows::ShowStand()
{
    if (!stand_)
        return;
    stand_->showNormal();
    stand_->raise();
    stand_->activateWindow();
}
