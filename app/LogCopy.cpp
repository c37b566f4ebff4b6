#include "LogCopy.h"

#include <QFileInfo>

#include <cstdio>

bool LogCopy::OpenFile(const QString& path)
{
    file_.setFileName(path);
    // A device or a pipe (/dev/null, /dev/stdout, a FIFO) has no end to append at, and Qt
    // would say so on standard error in English; only a file is appended to.
    const QFileInfo info(path);
    const bool file = !info.exists() || info.isFile();
    return file_.open(file ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly);
}

bool LogCopy::OpenStandardOutput()
{
    return file_.open(stdout, QIODevice::WriteOnly);
}

void LogCopy::WriteLine(const std::string& line)
{
    if (!file_.isOpen())
        return;
    const qint64 size = static_cast<qint64>(line.size());
    bool written = file_.write(line.data(), size) == size;
    written = file_.write("\n", 1) == 1 && written;
    // A script may follow the log while the station works, and a run may be killed.
    written = file_.flush() && written;
    if (written || writeFailed_)
        return;
    writeFailed_ = true;
    const QString name = file_.fileName().isEmpty() ? QStringLiteral("стандартный вывод") : file_.fileName();
    std::fputs(QStringLiteral("testpn420: не удается записать протокол в %1\n").arg(name).toUtf8().constData(), stderr);
}
