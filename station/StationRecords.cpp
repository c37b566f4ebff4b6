#include "StationRecords.h"

#include "platform/AppendFile.h"
#include "platform/StationError.h"
#include "platform/Utf8Path.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <iterator>

LocalTime LocalTimeOf(std::int64_t secondsSince1970)
{
    const std::tm tm = LocalCalendar(secondsSince1970);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

std::string DateText(const LocalTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::string MonthText(const LocalTime& t)
{
    return DateText(t).substr(0, 7);
}

std::string TimeText(const LocalTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Seconds with one decimal and always a point: the record is read by scripts and
// spreadsheets on other machines, so the locale of this process must not show in it.
std::string SecondsText(double seconds)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

// One line of the day's log is one message. A text that brings its own line breaks
// (a receiver's message is raw bytes) gets each break, CR, LF or CR LF, written as a
// visible "↵", so every line of the file still starts with its time.
std::string OneLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            line += "↵";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

}  // namespace

DayLog::DayLog(std::string folder, WallClock& wall, std::function<void(const std::string&)> report)
    : folder_(std::move(folder)), wall_(wall), report_(std::move(report))
{
}

void DayLog::Append(const std::string& line)
{
    if (folder_.empty())
        return;
    const LocalTime now = LocalTimeOf(wall_.NowSeconds());
    try {
        AppendToFile(JoinPath(folder_, "log/" + DateText(now) + ".log"), TimeText(now) + " " + OneLine(line) + "\n");
    } catch (const StationError& e) {
        if (failureReported_)
            return;
        failureReported_ = true;
        report_("Дневной журнал не записан: " + std::string(e.what()));
    }
}

const char* const VerdictJournal::kHeader =
    "Дата,Время,Действие,Название,Итог,Ошибка,Длительность (с),Файл прошивки,SHA-256 прошивки,"
    "Копия EEPROM\r\n";

VerdictJournal::VerdictJournal(JournalPlace place, std::function<void(const std::string&)> report)
    : place_(std::move(place)), report_(std::move(report))
{
}

std::string VerdictJournal::CsvLine(const VerdictRecord& r)
{
    const LocalTime t = LocalTimeOf(r.startedSeconds);
    const std::string fields[] = {DateText(t), TimeText(t), r.action, r.caption, r.verdict, r.error,
                                  SecondsText(r.durationSeconds), r.firmwareFile, r.firmwareSha256, r.eepromBackup};
    std::string line = CsvField(fields[0]);
    for (std::size_t i = 1; i < std::size(fields); ++i)
        line += ',' + CsvField(fields[i]);
    return line + "\r\n";
}

void VerdictJournal::Record(const VerdictRecord& record)
{
    if (place_.folder.empty())
        return;
    const LocalTime t = LocalTimeOf(record.startedSeconds);
    const std::string path = JoinPath(place_.folder, MonthText(t) + ".csv");
    try {
        AppendToFile(path, CsvLine(record), kHeader);
    } catch (const StationError& e) {
        if (failureReported_)
            return;
        failureReported_ = true;
        report_("Журнал проверок не записан: " + std::string(e.what()));
    }
}
