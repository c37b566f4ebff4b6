#pragma once
// The requests from outside to end the program (on POSIX the signals SIGTERM, SIGINT and
// SIGHUP when its terminal goes away; on Windows the console's control events) arrive in
// the event loop as one Qt signal, so the program can end as on a window close: settings
// saved, the virtual station's folder removed. Without this the process would die on
// the spot and leave both undone.
//
// On POSIX the handler only writes the signal's number into a pipe (nothing else is safe
// in a signal handler); a socket notifier on the pipe's other end reports it in the
// event loop. A second request of the same kind ends the program at once, the usual way,
// so that a program stuck in a long operation can still be stopped.
#include <QObject>

class QSocketNotifier;

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per program.
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

    // Whether an end signal has come.
    bool Received() const { return received_ != 0; }

    // Reports a request in the event loop (called there by the platform's handler).
    void Deliver(int number)
    {
        received_ = number;
        emit EndRequested(number);
    }

signals:
    void EndRequested(int signalNumber);

private:
    void ReadPipe();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};
