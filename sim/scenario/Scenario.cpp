#include "Scenario.h"

#include "platform/RegularFile.h"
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

// A line that read well, as the records name it: without its comment and the blanks
// around; empty for a line that says nothing of a device.
std::string DeviceStatement(std::string_view raw)
{
    raw = raw.substr(0, raw.find('#'));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!raw.empty() && blank(raw.front()))
        raw.remove_prefix(1);
    while (!raw.empty() && blank(raw.back()))
        raw.remove_suffix(1);
    std::string keyword;
    for (const char c : raw.substr(0, raw.find_first_of(" \t")))
        keyword += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (keyword.empty() || keyword == "operator" || keyword == "calendar" || keyword == "station")
        return {};
    return std::string(raw);
}

}  // namespace

Scenario ParseScenario(std::string_view text)
{
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    ScenarioReading reading;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        ScenarioLine line(++number, raw);
        ReadScenarioStatement(line, reading);
        if (std::string statement = DeviceStatement(raw); !statement.empty())
            reading.scenario.deviceLines.push_back(std::move(statement));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return reading.scenario;
}

std::string ReadScenarioFile(const std::string& path)
{
    try {
        // Only a regular file: a FIFO or a device would hang the start before the window.
        return ReadRegularFile(path, kLargestFile);
    } catch (const StationError& e) {
        throw StationError("Не удалось открыть файл сценария \"" + path + "\": " + e.what());
    }
}

Scenario LoadScenarioFile(const std::string& path)
{
    return ParseScenario(ReadScenarioFile(path));
}
