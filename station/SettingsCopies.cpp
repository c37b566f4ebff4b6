#include "SettingsCopies.h"

#include "firmware/SettingsCopy.h"
#include "firmware/WaitingUnit.h"
#include "platform/RegularFile.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "station/StationRecords.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCopyPrefix = "eeprom-";
// The action whose record names the copy it made of the unit's EEPROM.
constexpr std::string_view kTestFirmwareLoad = "ActProbe20";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A column the journal writes, by its name; a name the writer no longer has fails the
// build here rather than finding nothing at the station.
consteval std::string_view Column(std::string_view name)
{
    for (std::string_view column : kJournalColumns)
        if (column == name)
            return name;
    throw "no such journal column";
}

bool Digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

bool EndsWithLower(std::string_view name, std::string_view ending)
{
    return name.size() >= ending.size() && Lower(name.substr(name.size() - ending.size())) == ending;
}

bool IsCopyName(std::string_view name)
{
    return name.starts_with(kCopyPrefix) && name.size() > kCopyPrefix.size() + 4 && EndsWithLower(name, ".hex");
}

// The time a copy's name tells: "eeprom-20261215-142307.hex", or with "-2", "-3", ...
// for later reads within the same second.
struct NameTime {
    std::string digits;      // "20261215142307"
    unsigned long suffix = 1;

    bool Before(const NameTime& other) const
    {
        return digits != other.digits ? digits < other.digits : suffix < other.suffix;
    }
};

std::optional<NameTime> TimeOfName(std::string_view name)
{
    if (!IsCopyName(name))
        return std::nullopt;
    std::string_view rest = name.substr(kCopyPrefix.size(), name.size() - kCopyPrefix.size() - 4);
    if (rest.size() < 15 || !Digits(rest.substr(0, 8)) || rest[8] != '-' || !Digits(rest.substr(9, 6)))
        return std::nullopt;
    NameTime time;
    time.digits = std::string(rest.substr(0, 8)) + std::string(rest.substr(9, 6));
    rest.remove_prefix(15);
    if (rest.empty())
        return time;
    // A suffix of more digits than any folder holds reads are not ours.
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != '-' || !Digits(rest.substr(1)))
        return std::nullopt;
    time.suffix = std::stoul(std::string(rest.substr(1)));
    return time;
}

std::string WhenText(const NameTime& time)
{
    const std::string& d = time.digits;
    return d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4) + " " + d.substr(8, 2) + ":" +
           d.substr(10, 2) + ":" + d.substr(12, 2);
}

// The copy's month file may be the one before its own month: the record carries the time
// the load started, and a load that starts before midnight of a month's last day reads
// the unit after it.
std::string MonthBefore(const NameTime& time)
{
    int year = std::stoi(time.digits.substr(0, 4));
    int month = std::stoi(time.digits.substr(4, 2)) - 1;
    if (month < 1) {
        month = 12;
        --year;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", year, month);
    return text;
}

// "2026-12" of a month file "2026-12-<station>.csv" (or an older "2026-12.csv").
std::optional<std::string> MonthOfJournalFile(std::string_view name)
{
    if (name.size() < 11 || !Digits(name.substr(0, 4)) || name[4] != '-' || !Digits(name.substr(5, 2)) ||
        !EndsWithLower(name, ".csv"))
        return std::nullopt;
    return std::string(name.substr(0, 7));
}

// A path as the journal may hold it, written another way (a doubled separator, "."
// parts): compared in one form.
std::string NormalPath(const std::string& path)
{
    return Utf8FromPath(PathFromUtf8(path).lexically_normal().make_preferred());
}

// The file's name in a path written with either separator: a journal kept on a share
// may hold a path another system wrote.
std::string NameOfPath(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The reason without the file's name, which the list shows beside it anyway.
void TakeProblem(SettingsCopyEntry& entry, const std::string& why)
{
    const std::string named = "Файл \"" + entry.path + "\" не подходит как копия параметров УОО: ";
    entry.problem = why.starts_with(named) ? why.substr(named.size()) : why;
    const std::size_t explanation = entry.problem.find(" (");
    entry.shortProblem = explanation == std::string::npos || explanation == 0 ? entry.problem
                                                                              : entry.problem.substr(0, explanation);
}

void Check(SettingsCopyEntry& entry)
{
    std::string why;
    entry.usable = SettingsCopyUsable(entry.path, &why);
    if (!entry.usable)
        TakeProblem(entry, why);
}

// The line breaks a quoted field may hold. Today's station writes every record on one
// line; an older file may hold an error text of a few lines in quotes. Past this, the
// quote is a torn record's, and the reading of it ends: a file of stray quotes costs a
// few lines a line, never the rest of the file each time.
constexpr int kMostBreaksInAField = 8;

// One record of a journal file from `at`. A quoted field may hold the separator and
// doubled quotes (and, in an older file, line ends). False for a record whose quote does
// not close: `at` is then past its first line only, so a torn record takes no other along.
bool NextRecord(std::string_view text, std::size_t& at, char delimiter, std::vector<std::string>& fields)
{
    const std::size_t start = at;
    fields.assign(1, std::string());
    bool quoted = false;
    int breaks = 0;
    while (at < text.size()) {
        const char c = text[at++];
        if (quoted) {
            const bool lineEnd = c == '\n' || (c == '\r' && (at == text.size() || text[at] != '\n'));
            if (lineEnd && ++breaks > kMostBreaksInAField)
                break;
            if (c != '"')
                fields.back() += c;
            else if (at < text.size() && text[at] == '"')
                fields.back() += text[at++];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            fields.emplace_back();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && at < text.size() && text[at] == '\n')
                ++at;
            return true;
        } else {
            fields.back() += c;
        }
    }
    if (!quoted)
        return true;
    at = std::min(text.find_first_of("\r\n", start), text.size());
    if (at < text.size() && text[at] == '\r')
        ++at;
    if (at < text.size() && text[at] == '\n')
        ++at;
    return false;
}

// Looks up, in the journal, the test-firmware loads that made the copies `paths`.
class JournalSearch {
public:
    explicit JournalSearch(const std::vector<std::string>& paths) : origins_(paths.size()), exact_(paths.size())
    {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            normal_.push_back(NormalPath(paths[i]));
            byName_.emplace(NameOfPath(paths[i]), i);
            const std::optional<NameTime> time = TimeOfName(NameOfPath(paths[i]));
            // A copy without a time in its name may be named in any month.
            if (!time)
                earliestMonth_ = std::string();
            else if (!earliestMonth_ || *earliestMonth_ > MonthBefore(*time))
                earliestMonth_ = MonthBefore(*time);
        }
    }

    void Read(const std::vector<std::string>& folders, std::size_t mostBytes)
    {
        if (origins_.empty())
            return;
        // Newest month first: the budget goes to the files most copies are named in.
        std::vector<std::pair<std::string, std::string>> files;  // name, path
        for (const std::string& folder : folders)
            ListMonthFiles(folder, files);
        std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::size_t left = mostBytes;
        for (const auto& [name, path] : files) {
            if (AllFoundExactly())
                return;
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(PathFromUtf8(path), ec);
            if (!ec && size > left) {
                cut = true;
                continue;
            }
            std::string text;
            try {
                text = ReadRegularFile(path, left);
            } catch (const std::exception& e) {
                const std::string why = OperatorText(e);
                if (why == FileTooLargeText(left))
                    cut = true;
                else
                    Tell(path + ": " + why);
                continue;
            }
            left -= text.size();
            Scan(text);
        }
    }

    const std::vector<SettingsCopyEntry>& Origins() const { return origins_; }

    bool cut = false;
    bool clockSetBack = false;
    std::string problem;

private:
    void Tell(const std::string& text)
    {
        cut = true;
        if (problem.empty())
            problem = text;
    }

    void ListMonthFiles(const std::string& folder, std::vector<std::pair<std::string, std::string>>& files)
    {
        if (folder.empty())
            return;
        std::error_code ec;
        const fs::path root = PathFromUtf8(folder);
        if (!fs::exists(root, ec)) {
            if (ec)
                Tell(folder + ": " + SystemErrorText(SystemErrorFromCode(ec)));
            return;
        }
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = Utf8FromPath(it->path().filename());
            const std::optional<std::string> month = MonthOfJournalFile(name);
            if (month && (!earliestMonth_ || *month >= *earliestMonth_))
                files.emplace_back(name, JoinPath(folder, name));
        }
        if (ec)
            Tell(folder + ": " + SystemErrorText(SystemErrorFromCode(ec)));
    }

    bool AllFoundExactly() const
    {
        return std::all_of(exact_.begin(), exact_.end(), [](bool e) { return e; });
    }

    void Scan(std::string_view text)
    {
        if (text.starts_with(kByteOrderMark))
            text.remove_prefix(kByteOrderMark.size());
        const std::string_view headerLine = text.substr(0, text.find_first_of("\r\n"));
        const char delimiter = headerLine.find(';') != std::string_view::npos ? ';' : ',';
        std::size_t at = 0;
        std::vector<std::string> fields;
        if (!NextRecord(text, at, delimiter, fields))
            return;
        std::vector<std::string> header = fields;
        if (std::find(header.begin(), header.end(), Column("Действие")) == header.end()) {
            // The records that wait for the journal's folder come without a header line,
            // in the columns the station writes now.
            header.assign(kJournalColumns.begin(), kJournalColumns.end());
            at = 0;
        }
        const auto place = [&header](std::string_view column) -> std::optional<std::size_t> {
            const auto it = std::find(header.begin(), header.end(), column);
            return it == header.end() ? std::nullopt : std::optional<std::size_t>(it - header.begin());
        };
        const auto action = place(Column("Действие")), copy = place(Column("Копия EEPROM")),
                   run = place(Column("Прогон")), number = place(Column("Номер УОО"));
        // The older files have neither the copy nor the unit.
        if (!action || !copy)
            return;
        // The file's rows come in the order the loads ended: a copy named by an earlier
        // time than one before it was read after the station's clock was set back.
        std::optional<NameTime> previous;
        while (at < text.size()) {
            // A row that does not hold up (torn, another column count) names nothing.
            if (!NextRecord(text, at, delimiter, fields) || fields.size() != header.size())
                continue;
            if (fields[*action] != kTestFirmwareLoad || fields[*copy].empty())
                continue;
            // A text the station marked so that a spreadsheet keeps it ("0012345") is read
            // without its mark.
            const auto unmarked = [&fields](std::optional<std::size_t> column) {
                if (!column)
                    return std::string();
                std::string& field = fields[*column];
                return field.starts_with(kSpreadsheetTextMark) ? field.substr(kSpreadsheetTextMark.size())
                                                               : std::move(field);
            };
            const std::string path = unmarked(copy);
            if (!Match(path, unmarked(run), unmarked(number)))
                continue;
            const std::optional<NameTime> time = TimeOfName(NameOfPath(path));
            if (time && previous && time->Before(*previous))
                clockSetBack = true;
            if (time)
                previous = time;
        }
    }

    // A row naming the copy by its very path settles it; one that names a file of the
    // same name elsewhere (a path written another way) counts until such a row is found.
    // True when the row names one of the copies looked for.
    bool Match(const std::string& copy, const std::string& run, const std::string& number)
    {
        const auto [first, last] = byName_.equal_range(NameOfPath(copy));
        if (first == last)
            return false;
        const std::string normal = NormalPath(copy);
        for (auto it = first; it != last; ++it) {
            const std::size_t i = it->second;
            const bool exact = normal == normal_[i];
            if (exact_[i] || (origins_[i].named && !exact))
                continue;
            origins_[i].named = true;
            origins_[i].unitRun = run;
            origins_[i].unitNumber = number;
            exact_[i] = exact;
        }
        return true;
    }

    std::vector<SettingsCopyEntry> origins_;
    std::vector<std::string> normal_;
    std::vector<bool> exact_;
    std::multimap<std::string, std::size_t> byName_;
    // The earliest month file that may name a copy; empty: any.
    std::optional<std::string> earliestMonth_;
};

}  // namespace

std::vector<std::string> JournalFoldersOf(const StationFiles& files)
{
    // Where the station's verdict journal writes (station/Station.cpp).
    if (files.recordsFolder.empty() && files.journalFolder.empty())
        return {};
    return {files.journalFolder.empty() ? JoinPath(files.recordsFolder, "journal") : files.journalFolder,
            JoinPath(files.recordsFolder.empty() ? files.journalFolder : files.recordsFolder, "journal-pending")};
}

SettingsCopyListing ListSettingsCopies(const std::string& folder, const std::vector<std::string>& journalFolders,
                                       const SettingsCopyLimits& limits)
{
    SettingsCopyListing listing;
    if (folder.empty()) {
        listing.folderMissing = true;
        return listing;
    }
    std::error_code ec;
    const fs::path root = PathFromUtf8(folder);
    const bool there = fs::exists(root, ec);
    if (ec) {
        listing.folderProblem = SystemErrorText(SystemErrorFromCode(ec));
        return listing;
    }
    if (!there) {
        listing.folderMissing = true;
        return listing;
    }

    struct Found {
        std::string name;
        std::optional<NameTime> time;
    };
    std::vector<Found> found;
    std::size_t entries = 0;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (++entries > limits.mostEntries) {
            listing.scanCut = true;
            break;
        }
        // Every entry of the name is listed, whatever its kind: a FIFO or a folder shows
        // as a copy that will not do, with its reason, rather than vanish.
        std::string name = Utf8FromPath(it->path().filename());
        if (IsCopyName(name)) {
            std::optional<NameTime> time = TimeOfName(name);
            found.push_back({std::move(name), std::move(time)});
        }
    }
    if (ec)
        listing.folderProblem = SystemErrorText(SystemErrorFromCode(ec));

    listing.found = found.size();
    const auto newer = [](const Found& a, const Found& b) {
        if (a.time.has_value() != b.time.has_value())
            return a.time.has_value();
        if (a.time && (a.time->digits != b.time->digits || a.time->suffix != b.time->suffix))
            return a.time->digits != b.time->digits ? a.time->digits > b.time->digits
                                                    : a.time->suffix > b.time->suffix;
        return a.name < b.name;
    };
    const std::size_t listed = std::min(found.size(), limits.mostListed);
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(listed), found.end(), newer);
    listing.listCut = listed < found.size();
    found.resize(listed);

    std::vector<std::string> paths;
    for (const Found& f : found) {
        SettingsCopyEntry entry;
        entry.name = f.name;
        entry.path = JoinPath(folder, f.name);
        if (f.time)
            entry.when = WhenText(*f.time);
        Check(entry);
        paths.push_back(entry.path);
        listing.copies.push_back(std::move(entry));
    }

    JournalSearch journal(paths);
    journal.Read(journalFolders, limits.mostJournalBytes);
    for (std::size_t i = 0; i < listing.copies.size(); ++i) {
        const SettingsCopyEntry& origin = journal.Origins()[i];
        listing.copies[i].named = origin.named;
        listing.copies[i].unitRun = origin.unitRun;
        listing.copies[i].unitNumber = origin.unitNumber;
    }
    listing.journalCut = journal.cut;
    listing.journalProblem = journal.problem;
    listing.clockSetBack = journal.clockSetBack;
    return listing;
}

void MarkWaitingUnits(SettingsCopyListing& listing, const std::string& waitingUnitFile)
{
    for (const UnitOnRecord& record : WaitingUnits(waitingUnitFile).List().units) {
        if (record.state != UnitState::Waiting)
            continue;
        const std::string copy = NormalPath(record.unit.copy);
        for (SettingsCopyEntry& entry : listing.copies) {
            if (NormalPath(entry.path) != copy)
                continue;
            entry.waiting = true;
            if (!entry.named) {
                entry.unitRun = record.unit.unitRun;
                entry.unitNumber = record.unit.unitNumber;
            }
        }
    }
}

SettingsCopyEntry DescribeSettingsCopy(const std::string& path, const std::vector<std::string>& journalFolders,
                                       bool* journalCut, std::string* journalProblem, const SettingsCopyLimits& limits)
{
    SettingsCopyEntry entry;
    entry.path = path;
    entry.name = NameOfPath(path);
    if (const std::optional<NameTime> time = TimeOfName(entry.name))
        entry.when = WhenText(*time);
    Check(entry);
    JournalSearch journal({path});
    journal.Read(journalFolders, limits.mostJournalBytes);
    const SettingsCopyEntry& origin = journal.Origins().front();
    entry.named = origin.named;
    entry.unitRun = origin.unitRun;
    entry.unitNumber = origin.unitNumber;
    if (journalCut)
        *journalCut = journal.cut;
    if (journalProblem)
        *journalProblem = journal.problem;
    return entry;
}
