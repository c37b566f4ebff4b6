#include "EepromBackup.h"

#include "platform/Clock.h"
#include "platform/NewFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "programmer/IntelHex.h"

#include <ctime>
#include <vector>

namespace {

// Far more reads than a station makes in a second; past it something is wrong.
constexpr int kMostPerSecond = 1000;

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw StationError("Не удалось записать файл \"" + path + "\". " + SystemErrorText(error));
}

}  // namespace

EepromBackup::EepromBackup(std::string folder, std::function<std::string()> stamp)
    : folder_(std::move(folder)), stamp_(std::move(stamp))
{
}

std::string EepromBackup::TimeStamp(std::int64_t secondsSince1970)
{
    const std::tm local = LocalCalendar(secondsSince1970);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string EepromBackup::Save(const EepromImage& image)
{
    if (const int error = CreateFolders(folder_))
        Fail(folder_, error);

    std::vector<std::string> lines;
    BinToHex(lines, image, static_cast<int>(image.size()));
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";

    // A temporary file of its own first: two stations saving at once never write into
    // one file, and the final name only ever holds a whole file.
    std::string temporary;
    if (const int error = WriteTemporaryFile(folder_, text, temporary))
        Fail(temporary, error);

    // Two reads within one second keep both files: a name already taken, by this
    // station or another one, gives the next suffix.
    // Composed as a path, so the separator is the system's own.
    const std::string base = Utf8FromPath(PathFromUtf8(folder_) / PathFromUtf8("eeprom-" + stamp_()));
    std::string path = base + ".hex";
    for (int n = 2;; ++n) {
        const int error = PlaceUnderNewName(temporary, path);
        if (error == 0)
            break;
        if (!NameTaken(error) || n > kMostPerSecond) {
            RemoveFile(temporary);
            Fail(path, error);
        }
        path = base + "-" + std::to_string(n) + ".hex";
    }
    return path;
}
