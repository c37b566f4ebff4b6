// The record of a unit between its two loads (units-waiting/<run>.txt) as the station
// reads it after a new start: any text. A record is taken only with a unit run and a read
// time, and a waiting one only with its copy; anything else is refused with a reason. What
// is taken, written back in the station's own form, reads the same.
#include "firmware/WaitingUnit.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const std::optional<UnitOnRecord> record = ParseUnitRecord(text, problem);
    if (!record) {
        FUZZ_CHECK(!problem.empty());
        FUZZ_CHECK(IsWellFormedUtf8(problem));
        return 0;
    }
    FUZZ_CHECK(problem.empty());
    FUZZ_CHECK(!record->unit.unitRun.empty());
    FUZZ_CHECK(record->state == UnitState::Reading || !record->unit.copy.empty());
    for (const std::string* field : {&record->unit.unitRun, &record->unit.unitNumber, &record->unit.copy})
        FUZZ_CHECK(field->find_first_of("\r\n") == std::string::npos);

    std::string again;
    const std::optional<UnitOnRecord> reread = ParseUnitRecord(UnitRecordText(*record), again);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(*reread == *record);
    return 0;
}
