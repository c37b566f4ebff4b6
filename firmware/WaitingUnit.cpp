#include "WaitingUnit.h"

#include "firmware/TextFile.h"
#include "platform/NewFile.h"
#include "platform/RegularFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"

#include <charconv>
#include <exception>

namespace {

// A record is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kLargestRecord = 16 * 1024;

std::string RecordText(const UnitSettingsOrigin& unit)
{
    // The fields come from the station itself (a cleaned unit number, the data folder's
    // path); a line break in one would end its line, so it is kept out.
    const auto field = [](const char* name, std::string value) {
        for (char& c : value)
            if (c == '\n' || c == '\r')
                c = ' ';
        return std::string(name) + "=" + value + "\n";
    };
    return field("unit-run", unit.unitRun) + field("unit-number", unit.unitNumber) + field("copy", unit.copy) +
           field("read", std::to_string(unit.readSeconds));
}

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw StationError("Не удалось записать файл \"" + path + "\". " + SystemErrorText(error));
}

}  // namespace

std::optional<UnitSettingsOrigin> WaitingUnitFile::Read(std::string* problem) const
{
    if (problem)
        problem->clear();
    if (path_.empty())
        return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::exists(PathFromUtf8(path_), ec))
        return std::nullopt;
    const auto damaged = [&](const std::string& why) -> std::optional<UnitSettingsOrigin> {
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
    UnitSettingsOrigin unit;
    bool readGiven = false;
    for (const std::string& line : SplitTextLines(text)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (name == "unit-run") {
            unit.unitRun = value;
        } else if (name == "unit-number") {
            unit.unitNumber = value;
        } else if (name == "copy") {
            unit.copy = value;
        } else if (name == "read") {
            const char* last = value.data() + value.size();
            const auto [stop, error] = std::from_chars(value.data(), last, unit.readSeconds);
            readGiven = error == std::errc() && stop == last;
        }
    }
    if (unit.unitRun.empty() || unit.copy.empty() || !readGiven)
        return damaged("в нем нет прогона УОО, копии параметров или времени чтения");
    return unit;
}

void WaitingUnitFile::Keep(const UnitSettingsOrigin& unit) const
{
    if (path_.empty())
        return;
    const std::string folder = Utf8FromPath(PathFromUtf8(path_).parent_path());
    if (const int error = CreateFolders(folder))
        Fail(folder, error);
    std::string temporary;
    if (const int error = WriteTemporaryFile(folder, RecordText(unit), temporary))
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
