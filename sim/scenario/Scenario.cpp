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
