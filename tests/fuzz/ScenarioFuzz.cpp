// The scenario text: parsed or refused with the scenario's message, and a refusal's
// message is text the log file and a message box can show (well-formed UTF-8).
// What a scenario says stays inside the ranges its format documents.
#include "platform/StationError.h"
#include "sim/scenario/Scenario.h"
#include "sim/unit/UnitVocabulary.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

bool TimeInRange(const std::optional<std::int64_t>& ms)
{
    return !ms || *ms == kUnitNeverEnds || (*ms >= 0 && *ms <= kDayMs);
}

void CheckQueue(const OperatorQueue& queue)
{
    for (const OperatorAnswer& a : queue.answers)
        FUZZ_CHECK(a.afterMs >= 0 && a.afterMs <= kDayMs);
    if (queue.otherwise)
        FUZZ_CHECK(queue.otherwise->afterMs >= 0 && queue.otherwise->afterMs <= kDayMs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Scenario s = ParseScenario(text);
        for (const UnitCommandRule& r : s.unit.commands) {
            FUZZ_CHECK(r.line >= 1 && r.occurrence >= 0);
            FUZZ_CHECK(TimeInRange(r.durationMs));
        }
        for (const UnitFaultRule& f : s.unit.faults)
            FUZZ_CHECK(f.line >= 1 && f.occurrence >= 0 && f.exchange >= 0 && f.index >= 0);
        CheckQueue(s.operatorScript.progress);
        CheckQueue(s.operatorScript.instruction);
        CheckQueue(s.operatorScript.message);
        FUZZ_CHECK(s.chip.lockSurvivesErases >= 0 && s.chip.lockSurvivesErases <= 100);
    } catch (const StationError& e) {
        const std::string_view message = e.what();
        FUZZ_CHECK(StartsWith(message, "Ошибка в сценарии, строка "));
        FUZZ_CHECK(IsWellFormedUtf8(message));
    }
    return 0;
}
