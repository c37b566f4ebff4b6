#include "LogCopy.h"

#include <cstdio>

bool LogCopy::OpenFile(const QString& path)
{
    file_.setFileName(path);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool LogCopy::OpenStandardOutput()
{
    return file_.open(stdout, QIODevice::WriteOnly);
}

void LogCopy::WriteLine(const std::string& line)
{
    if (!file_.isOpen())
        return;
    file_.write(line.data(), static_cast<qint64>(line.size()));
    file_.write("\n", 1);
    // A script may follow the log while the station works, and a run may be killed.
    file_.flush();
}
