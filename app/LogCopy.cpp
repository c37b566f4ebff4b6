#include "LogCopy.h"

#include <cstdio>

#ifdef _WIN32
#include <QFileInfo>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool LogCopy::OpenFile(const QString& path)
{
    name_ = path;
#ifdef _WIN32
    file_.setFileName(path);
    // A device or a pipe (/dev/null, /dev/stdout, a FIFO) has no end to append at, and Qt
    // would say so on standard error in English; only a file is appended to.
    const QFileInfo info(path);
    const bool file = !info.exists() || info.isFile();
    return file_.open(file ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly);
#else
    // Opened without waiting: a FIFO that nobody reads would hold the start for good, past
    // an end signal too; it is refused at once, as a file that cannot be opened. O_APPEND
    // does the appending, so Qt never tries to seek on a device or a pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                          0644);
    if (fd < 0)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#endif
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
    const QString name = name_.isEmpty() ? QStringLiteral("стандартный вывод") : name_;
    std::fputs(QStringLiteral("testpn420: не удается записать протокол в %1\n").arg(name).toUtf8().constData(), stderr);
}
