/*
 * Keeps a small text record on disk for each unit, named after its unit run. The record is written
 * as reading, written again under the same name as waiting once there is a settings copy, and
 * removed when the unit is ended. Listing gathers the folder's records together with the single
 * record of an earlier version that lies beside the folder, and sorts them by time of reading. A
 * record that cannot be read or parsed is reported with its reason, and can then be renamed so
 * that listing passes it by.
 */
#include "WaitingUnit.h"

#include "firmware/TextFile.h"
#include "platform/NewFile.h"
#include "platform/RegularFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>

namespace {

// A record is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kLargestRecord = 16 * 1024;

const char* const kFolderName = "units-waiting";
const char* const kRecordExtension = ".txt";

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw StationError("Не удалось записать файл \"" + path + "\". " + SystemErrorText(error));
}

// A unit run as a file name: its letters, digits, '-', '_' and '.' as they are, any other
// byte (a station name of another alphabet, a separator) as "%XX".
std::string FileNameOf(const std::string& unitRun)
{
    // '%' is itself coded, as "%25", so different unit runs give different names. A dot in first
    // place is coded too: "../a" becomes "%2E.%2Fa.txt", which neither leaves the folder nor looks
    // like the dot files List skips.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : unitRun) {
        // char may be signed; without the cast a byte above 127 could give a negative index into
        // kDigits.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '_' || (byte == '.' && !name.empty());
        if (plain) {
            name += c;
        } else {
            name += '%';
            name += kDigits[byte >> 4];
            name += kDigits[byte & 15];
        }
    }
    return name + kRecordExtension;
}

}  // namespace

// Number 12 of run 7 gives "УОО № 12 (прогон 7)"; an empty number gives "УОО без номера (прогон
// 7)".
std::string UnitNamed(const UnitSettingsOrigin& unit)
{
    return "УОО " + (unit.unitNumber.empty() ? std::string("без номера") : "№ " + unit.unitNumber) + " (прогон " +
           unit.unitRun + ")";
}

std::string UnitRecordText(const UnitOnRecord& record)
{
    // The fields come from the station itself (a cleaned unit number, the data folder's
    // path); a line break in one would end its line, so it is kept out.
    const auto field = [](const char* name, std::string value) {
        for (char& c : value)
            if (c == '\n' || c == '\r')
                c = ' ';
        return std::string(name) + "=" + value + "\n";
    };
    // `record.file` is not written out: ReadRecord fills it with the path it read from.
    const UnitSettingsOrigin& unit = record.unit;
    return field("state", record.state == UnitState::Reading ? "reading" : "waiting") +
           field("unit-run", unit.unitRun) + field("unit-number", unit.unitNumber) + field("copy", unit.copy) +
           field("read", std::to_string(unit.readSeconds));
}

std::optional<UnitOnRecord> ParseUnitRecord(const std::string& text, std::string& problem)
{
    problem.clear();
    UnitOnRecord record;
    UnitSettingsOrigin& unit = record.unit;
    bool readGiven = false;
    // Starts true, so a record with no state line passes with the state a new UnitOnRecord has;
    // only a line with some other word is refused.
    bool stateKnown = true;
    for (const std::string& line : SplitTextLines(text)) {
        // The first '=' divides the line, so a copy path that itself holds '=' comes back whole.
        // Lines without one, and names not known here, are skipped.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (name == "state") {
            stateKnown = value == "reading" || value == "waiting";
            record.state = value == "reading" ? UnitState::Reading : UnitState::Waiting;
        } else if (name == "unit-run") {
            unit.unitRun = value;
        } else if (name == "unit-number") {
            unit.unitNumber = value;
        } else if (name == "copy") {
            unit.copy = value;
        } else if (name == "read") {
            const char* last = value.data() + value.size();
            // The whole value has to be a number in range: "12x" stops at the 'x', short of
            // `last`, and leaves readGiven false.
            const auto [stop, error] = std::from_chars(value.data(), last, unit.readSeconds);
            readGiven = !value.empty() && error == std::errc() && stop == last;
        }
    }
    if (!stateKnown) {
        problem = "в нем неизвестное состояние УОО";
        return std::nullopt;
    }
    // A unit still being read has no copy yet, so a missing copy refuses a waiting record only.
    // The unit number may be empty in either state.
    if (unit.unitRun.empty() || !readGiven || (record.state == UnitState::Waiting && unit.copy.empty())) {
        problem = "в нем нет прогона УОО, копии параметров или времени чтения";
        return std::nullopt;
    }
    return record;
}

// Three outcomes: a record; nothing and an empty `problem`, when there is no path or no file;
// nothing and a reason in `problem`, when the file could not be read or parsed. List relies on the
// difference between the last two.
std::optional<UnitOnRecord> WaitingUnitFile::ReadRecord(std::string* problem) const
{
    if (problem)
        problem->clear();
    if (path_.empty())
        return std::nullopt;
    std::error_code ec;
    // An error from exists() does not prove the file absent, so the code goes on to the read,
    // which can name the reason.
    if (!std::filesystem::exists(PathFromUtf8(path_), ec) && !ec)
        return std::nullopt;
    const auto damaged = [&](const std::string& why) -> std::optional<UnitOnRecord> {
        if (problem)
            *problem = "Файл \"" + path_ + "\" не прочитан: " + why;
        return std::nullopt;
    };
    std::string text;
    try {
        text = ReadRegularFile(path_, kLargestRecord);
    } catch (const std::exception& e) {
        return damaged(OperatorText(e));
    }
    std::string why;
    std::optional<UnitOnRecord> record = ParseUnitRecord(text, why);
    if (!record)
        return damaged(why);
    record->file = path_;
    return record;
}

// The state is dropped here: a unit whose reading has not finished is returned too, and its copy
// path may then be empty.
std::optional<UnitSettingsOrigin> WaitingUnitFile::Read(std::string* problem) const
{
    const std::optional<UnitOnRecord> record = ReadRecord(problem);
    if (!record)
        return std::nullopt;
    return record->unit;
}

// The text goes first to a temporary file in the record's own folder, and takes the record's place
// only after that write has succeeded, so a write that fails midway does not touch the previous
// record.
void WaitingUnitFile::Write(const UnitOnRecord& record) const
{
    if (path_.empty())
        return;
    const std::string folder = Utf8FromPath(PathFromUtf8(path_).parent_path());
    if (const int error = CreateFolders(folder))
        Fail(folder, error);
    std::string temporary;
    if (const int error = WriteTemporaryFile(folder, UnitRecordText(record), temporary))
        Fail(temporary, error);
    if (const int error = ReplaceWithFile(temporary, path_)) {
        RemoveFile(temporary);
        Fail(path_, error);
    }
}

void WaitingUnitFile::End() const
{
    if (path_.empty())
        return;
    if (const int error = RemoveFileIfPresent(path_))
        throw StationError("Не удалось удалить файл \"" + path_ + "\". " + SystemErrorText(error));
}

// With "/d/unit.txt" as the earlier record the folder is "/d/units-waiting". An empty path leaves
// the folder empty as well.
WaitingUnits::WaitingUnits(std::string earlierRecord) : earlier_(std::move(earlierRecord))
{
    if (!earlier_.empty())
        folder_ = JoinPath(Utf8FromPath(PathFromUtf8(earlier_).parent_path()), kFolderName);
}

std::string WaitingUnits::RecordPath(const std::string& unitRun) const
{
    return JoinPath(folder_, FileNameOf(unitRun));
}

WaitingUnits::Listing WaitingUnits::List() const
{
    Listing listing;
    if (!Kept())
        return listing;
    std::vector<std::string> files;
    std::error_code ec;
    // One that cannot even be looked at is read, to say why.
    if (std::filesystem::exists(PathFromUtf8(earlier_), ec) || ec)
        files.push_back(earlier_);
    ec.clear();
    const std::filesystem::path folder = PathFromUtf8(folder_);
    if (std::filesystem::exists(folder, ec) || ec) {
        std::filesystem::directory_iterator entries(folder, ec);
        if (ec) {
            listing.unreadable.push_back(
                {{}, "Папка \"" + folder_ + "\" не прочитана: " + SystemErrorText(SystemErrorFromCode(ec))});
        } else {
            // When a step fails, the iterator becomes the end one and `ec` keeps the error: the
            // names gathered so far are still read below, and the folder is reported as well.
            for (; entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
                const std::string name = Utf8FromPath(entries->path().filename());
                // The temporary files of a write under way are no records.
                if (name.size() > 4 && name.ends_with(kRecordExtension) && name[0] != '.')
                    files.push_back(JoinPath(folder_, name));
                if (ec)
                    break;
            }
            if (ec)
                listing.unreadable.push_back(
                    {{}, "Папка \"" + folder_ + "\" не прочитана: " + SystemErrorText(SystemErrorFromCode(ec))});
        }
    }
    // A file that vanished after its name was gathered gives neither a record nor a problem, and
    // is passed over.
    for (const std::string& file : files) {
        std::string problem;
        if (std::optional<UnitOnRecord> record = WaitingUnitFile(file).ReadRecord(&problem))
            listing.units.push_back(std::move(*record));
        else if (!problem.empty())
            listing.unreadable.push_back({file, problem});
    }
    // The earlier version's record may name a unit run this folder names too.
    std::stable_sort(listing.units.begin(), listing.units.end(), [](const UnitOnRecord& a, const UnitOnRecord& b) {
        // Oldest reading first, then by unit run. Where both are equal, the stable sort keeps the
        // earlier version's record ahead, since it was put in first.
        return a.unit.readSeconds != b.unit.readSeconds ? a.unit.readSeconds < b.unit.readSeconds
                                                        : a.unit.unitRun < b.unit.unitRun;
    });
    return listing;
}

void WaitingUnits::BeginRead(const UnitSettingsOrigin& unit) const
{
    if (Kept())
        WaitingUnitFile(RecordPath(unit.unitRun)).Write({UnitState::Reading, unit, {}});
}

// The path is the one BeginRead used, so the waiting record replaces the reading one. `unit.copy`
// has to be filled by now, or ParseUnitRecord refuses the record when it is next read.
void WaitingUnits::Keep(const UnitSettingsOrigin& unit) const
{
    if (Kept())
        WaitingUnitFile(RecordPath(unit.unitRun)).Write({UnitState::Waiting, unit, {}});
}

// "7.txt" becomes "7.txt.damaged", which no longer ends in the record extension, so List passes it
// by while its contents stay on disk.
void WaitingUnits::SetAside(const std::string& file) const
{
    std::error_code ec;
    std::filesystem::rename(PathFromUtf8(file), PathFromUtf8(file + ".damaged"), ec);
    if (ec)
        throw StationError("Не удалось переименовать файл \"" + file + "\". " +
                           SystemErrorText(SystemErrorFromCode(ec)));
}

void WaitingUnits::End(const std::string& unitRun) const
{
    if (!Kept())
        return;
    WaitingUnitFile(RecordPath(unitRun)).End();
    // An earlier version's record of the same unit run goes with it.
    const WaitingUnitFile earlier(earlier_);
    // The earlier record has to parse and name this very run to be removed; another unit's record,
    // or a damaged one, stays where it is.
    if (const std::optional<UnitSettingsOrigin> unit = earlier.Read(); unit && unit->unitRun == unitRun)
        earlier.End();
}
