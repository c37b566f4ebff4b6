#include "EndSignals.h"

#include <QMetaObject>

#include <atomic>
#include <windows.h>

// On Windows the end requests of a console come as control events (Ctrl+C, Ctrl+Break,
// the console closed, the user logging off, the system shutting down), on a thread of
// their own. The handler passes each to the event loop through a queued call, the same
// way the signals come on POSIX; a second Ctrl+C or Ctrl+Break ends the program at once.
// When the console is closed or the session ends, Windows ends the process as soon as the
// handler returns, so the handler waits there (at most a few seconds, within the time
// Windows allows) until the window has closed and the settings are saved.
// Closing the window itself, and the end of a session for a program without a console,
// reach Qt as window messages and close the window as the operator would.

namespace {

std::atomic<EndSignals*> instance{nullptr};
std::atomic<int> requests{0};
HANDLE finished = nullptr;
constexpr DWORD kCloseWaitMs = 4000;

BOOL WINAPI OnControlEvent(DWORD event)
{
    EndSignals* target = instance.load();
    if (!target)
        return FALSE;
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    if (interrupt && requests.fetch_add(1) > 0)
        return FALSE;  // the second one: the system's own handling ends the program
    const int number = static_cast<int>(event) + 1;
    QMetaObject::invokeMethod(target, [target, number] { target->Deliver(number); }, Qt::QueuedConnection);
    if (!interrupt && finished)
        ::WaitForSingleObject(finished, kCloseWaitMs);
    return TRUE;
}

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent)
{
    finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    instance.store(this);
    ::SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

EndSignals::~EndSignals()
{
    instance.store(nullptr);
    ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
    if (finished) {
        ::SetEvent(finished);
        // The handler may still be waiting on it; the event stays for the process's life.
    }
}
