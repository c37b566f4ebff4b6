#include "StationRecords.h"

#include "platform/AppendFile.h"
#include "platform/NewFile.h"
#include "platform/RegularFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <random>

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

std::string TimeText(const LocalTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

// Seconds with one decimal and always a point: the record is read by scripts and
// spreadsheets on other machines, so the locale of this process must not show in it.
std::string SecondsText(double seconds)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
    return result.ec == std::errc{} ? std::string(text, result.ptr) : std::string();
}

// Whole milliseconds, rounded: the column a Russian spreadsheet can do arithmetic with
// (it reads "12.3" as text, or as a date). Empty for a duration that is no number.
std::string MillisecondsText(double seconds)
{
    const double milliseconds = std::round(seconds * 1000);
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 9.0e15)
        return {};
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<long long>(milliseconds));
    return std::string(text, result.ptr);
}

std::string OptionalNumber(const std::optional<int>& value)
{
    if (!value)
        return {};
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, *value);
    return std::string(text, result.ptr);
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

std::string JournalFileName(int year, int month, std::string_view station, std::string_view installation)
{
    // A host name may hold anything a file system refuses (":" on Windows, "/" anywhere);
    // the name is cut short so a long one cannot make the whole path too long.
    constexpr std::size_t kLongestStationPart = 64;
    std::string part;
    for (char c : station) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || byte >= 0x80;
        part += kept ? c : '_';
    }
    if (part.size() > kLongestStationPart) {
        std::size_t cut = kLongestStationPart;
        while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a UTF-8 character
        part.resize(cut);
    }
    if (part.empty())
        part = "station";
    if (part.front() == '.')
        part.front() = '_';
    if (!installation.empty()) {
        part += '-';
        part += installation;
    }
    char monthText[32];
    std::snprintf(monthText, sizeof monthText, "%04d-%02d-", year, month);
    return monthText + part + ".csv";
}

VerdictJournal::VerdictJournal(JournalPlace place, std::function<void(const std::string&)> report)
    : place_(std::move(place)), report_(std::move(report))
{
}

std::string VerdictJournal::CsvLine(const VerdictRecord& r)
{
    const LocalTime t = LocalTimeOf(r.startedSeconds);
    const std::string fields[] = {
        DateText(t),
        TimeText(t),
        r.action,
        r.caption,
        r.verdict,
        r.error,
        SecondsText(r.durationSeconds),
        r.firmwareFile,
        r.firmwareSha256,
        r.eepromBackup,
        r.unitRun,
        r.unitNumber,
        r.station,
        r.operatorName,
        r.programVersion,
        r.programmerPort,
        r.programmerId,
        r.receiverNumber,
        r.reason,
        OptionalNumber(r.unitResultCode),
        OptionalNumber(r.packetsSent),
        OptionalNumber(r.packetsLost),
        OptionalNumber(r.seParam),
        r.adjustmentOutcome,
        MillisecondsText(r.durationSeconds),
        OptionalNumber(r.faultyMessages),
        r.standFaults,
    };
    static_assert(std::size(fields) == kJournalColumns.size(), "a field for every column");
    // The columns of numbers (date, time, durations, counts and codes) are written as they
    // are: a spreadsheet is meant to take them for numbers.
    constexpr std::array<bool, kJournalColumns.size()> kNumber = {
        true,  true,  false, false, false, false, true,  false, false, false, false, false, false,
        false, false, false, false, false, false, true,  true,  true,  true,  false, true,  true,  false,
    };
    std::string line;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0)
            line += ';';
        line += JournalCsvField(fields[i], !kNumber[i]);
    }
    return line + "\r\n";
}

namespace {

// A pending file holds the records of a month for weeks if the share stays away; a
// month's journal is a few megabytes.
constexpr std::size_t kLargestPendingFile = std::size_t{1} << 30;

std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The pending file goes once its records are in the month file. It is emptied before it
// is removed, so a file that cannot be removed (held open on Windows) is at least not
// appended a second time.
void RemovePendingFile(const std::string& path)
{
    std::error_code ec;
    std::filesystem::resize_file(PathFromUtf8(path), 0, ec);
    std::filesystem::remove(PathFromUtf8(path), ec);
}

}  // namespace

// The pending folder must not be the journal's own folder: its files would be appended
// to themselves.
bool VerdictJournal::PendingFolderUsable() const
{
    if (place_.pendingFolder.empty())
        return false;
    const std::filesystem::path pending = PathFromUtf8(place_.pendingFolder);
    const std::filesystem::path folder = PathFromUtf8(place_.folder);
    // Both with a closing separator, so "share", "share/" and "share/./" read as one
    // folder: the system's own comparison below cannot be relied on for folders everywhere.
    if ((pending / "").lexically_normal() == (folder / "").lexically_normal())
        return false;
    std::error_code ec;
    return !std::filesystem::equivalent(pending, folder, ec);
}

std::vector<std::pair<std::string, std::string>> VerdictJournal::FlushPending()
{
    std::vector<std::pair<std::string, std::string>> waiting;
    if (!PendingFolderUsable())
        return waiting;
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(PathFromUtf8(place_.pendingFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (name.ends_with(".csv") && !name.starts_with("."))
            names.push_back(name);
    }
    // Months in order: every name starts with its year and month.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string pendingPath = JoinPath(place_.pendingFolder, name);
        const std::string monthPath = JoinPath(place_.folder, name);
        try {
            std::string records = ReadRegularFile(pendingPath, kLargestPendingFile);
            if (!records.empty()) {
                // Lines are appended to the pending file whole; a power cut may still
                // leave its last one without its end, which must not glue onto the next.
                if (records.back() != '\n')
                    records += "\r\n";
                AppendToFile(monthPath, records, kHeader);
                report_("Отложенные записи журнала проверок дописаны в " + monthPath);
            }
        } catch (const StationError& e) {
            waiting.emplace_back(name, e.what());
            continue;
        }
        RemovePendingFile(pendingPath);
    }
    if (waiting.empty())
        waitingSaid_ = false;  // the series is over; the next failure is told again
    return waiting;
}

void VerdictJournal::Wait(const std::string& name, const std::string& line, const std::string& reason)
{
    std::string failure;
    if (PendingFolderUsable()) {
        const std::string pendingPath = JoinPath(place_.pendingFolder, name);
        try {
            AppendToFile(pendingPath, line);
            if (!waitingSaid_) {
                waitingSaid_ = true;
                report_("Журнал проверок не записан: " + reason + "; записи ждут в " + pendingPath);
            }
            return;
        } catch (const StationError& e) {
            failure = e.what();
        }
    }
    // Both reasons when they differ: why not in the journal, and why it could not wait.
    const std::string reasons = failure.empty() || failure == reason ? reason : reason + "; " + failure;
    ++lost_;
    report_("Запись журнала проверок потеряна: " + reasons + ": " + WithoutLineEnd(line));
}

std::string InstallationId(const std::string& dataFolder)
{
    if (dataFolder.empty())
        return {};
    const std::string path = JoinPath(dataFolder, "installation-id");
    const auto valid = [](const std::string& id) {
        return id.size() == 8 && std::all_of(id.begin(), id.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
               });
    };
    const auto read = [&]() -> std::string {
        try {
            std::string id = ReadRegularFile(path, 64);
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
                id.pop_back();
            return valid(id) ? id : std::string();
        } catch (const StationError&) {
            return {};
        }
    };
    if (std::string id = read(); !id.empty())
        return id;
    char made[16];
    std::snprintf(made, sizeof made, "%08x", static_cast<unsigned>(std::random_device{}()));
    std::string temporary;
    if (CreateFolders(dataFolder) != 0 || WriteTemporaryFile(dataFolder, std::string(made) + "\n", temporary) != 0)
        return {};
    // Of two programs starting at once in one data folder, the first id stays.
    if (PlaceUnderNewName(temporary, path) != 0)
        RemoveFile(temporary);
    return read();
}

std::string VerdictJournal::InstallationInFileNames()
{
    if (installationInNames_)
        return *installationInNames_;
    if (place_.installation.empty())
        return {};
    // The folder keeps, for each station name, the installation that wrote under it
    // first (".<file name>.installation"); any other installation of that name writes
    // files of its own, so the rows of two cloned PCs never interleave in one file.
    const std::string anyMonth = JournalFileName(0, 0, place_.station);  // "0000-00-<station>.csv"
    const std::string claim =
        JoinPath(place_.folder, "." + anyMonth.substr(8, anyMonth.size() - 12) + ".installation");
    std::string owner;
    try {
        owner = ReadRegularFile(claim, 64);
    } catch (const StationError&) {
        std::string temporary;
        if (CreateFolders(place_.folder) != 0 ||
            WriteTemporaryFile(place_.folder, place_.installation + "\n", temporary) != 0)
            return {};  // the folder is away: looked at again with the next record
        if (PlaceUnderNewName(temporary, claim) != 0)
            RemoveFile(temporary);
        try {
            owner = ReadRegularFile(claim, 64);
        } catch (const StationError&) {
            return {};
        }
    }
    while (!owner.empty() && (owner.back() == '\n' || owner.back() == '\r'))
        owner.pop_back();
    installationInNames_ = owner == place_.installation ? std::string() : place_.installation;
    return *installationInNames_;
}

void VerdictJournal::Record(const VerdictRecord& record)
{
    if (place_.folder.empty())
        return;
    const LocalTime t = LocalTimeOf(record.startedSeconds);
    const std::string name = JournalFileName(t.year, t.month, place_.station, InstallationInFileNames());
    const std::string line = CsvLine(record);
    const auto waiting = FlushPending();
    // A month whose earlier records still wait keeps this one waiting behind them.
    const auto behind = std::find_if(waiting.begin(), waiting.end(), [&](const auto& w) { return w.first == name; });
    if (behind != waiting.end()) {
        Wait(name, line, behind->second);
        return;
    }
    try {
        AppendToFile(JoinPath(place_.folder, name), line, kHeader);
    } catch (const StationError& e) {
        Wait(name, line, e.what());
    }
}
