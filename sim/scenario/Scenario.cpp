#include "Scenario.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "sim/scenario/ScenarioKeywords.h"
#include "sim/scenario/ScenarioLine.h"
#include "sim/scenario/ScenarioReading.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kLargestFile = 1 << 20;

}  // namespace

Scenario ParseScenario(std::string_view text)
{
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    ScenarioReading reading;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        ScenarioLine line(++number, text.substr(0, end));
        ReadScenarioStatement(line, reading);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return reading.scenario;
}

Scenario LoadScenarioFile(const std::string& path)
{
    const std::string shown = "\"" + path + "\"";
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw StationError("Не удалось открыть файл сценария " + shown + ": это папка");
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw StationError("Не удалось открыть файл сценария " + shown + ": " +
                           SystemErrorText(errno != 0 ? errno : ENOENT));
    std::string text;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (text.size() > kLargestFile)
            throw StationError("Файл сценария " + shown + " слишком велик: больше 1 МБ");
    }
    if (file.bad())
        throw StationError("Не удалось прочитать файл сценария " + shown + ": " +
                           SystemErrorText(errno != 0 ? errno : EIO));
    return ParseScenario(text);
}
