#pragma once
// The copy of the log that a script reads: every log line, the message boxes of an
// unattended run, and its verdicts, one line each, UTF-8. It goes to a file (appended
// to) or to standard output.
#include <QFile>
#include <QString>

#include <string>

class LogCopy {
public:
    // False when the file cannot be opened for appending.
    bool OpenFile(const QString& path);
    bool OpenStandardOutput();
    bool IsOpen() const { return file_.isOpen(); }

    // A line that cannot be written (a full disk) is said once on standard error; the
    // copy goes on trying, and the run ends as failed, since a script reading the copy
    // would otherwise miss lines without knowing it.
    void WriteLine(const std::string& line);
    bool WriteFailed() const { return writeFailed_; }

private:
    QFile file_;
    QString name_;  // the file named, empty for standard output
    bool writeFailed_ = false;
};
