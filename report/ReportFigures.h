#pragma once
// The report's figures, worked out from the journal's rows of a period.
//
// A unit run (the Прогон column) is every record of a unit on a station from its
// test-firmware load on. Of its records count the eleven tests' and the loads':
//   finished      a working-firmware load of the run was done ("выполнено"), the last
//                 attempt of every test the run ran is "Верно", and no load of the run
//                 lost the unit's EEPROM copy ("…, копия EEPROM не сохранена");
//   first pass    finished, and no attempt of any of its tests failed;
//   retested      finished, but some attempt of a test failed;
//   unfinished    not finished (no working firmware, a test failed at its last try, or
//                 the EEPROM copy is on no disk).
// A unit is its runs that carry one unit number (Номер УОО), on whatever station and day;
// a run without a number is a unit of its own. A unit of several runs is a first pass
// when its first run is; else retested when a later run of it is finished; else
// unfinished. It counts for the station and the day of its first record.
// Rows without a unit run (the older files) count in the figures per action, per
// reason, per hour and per firmware, but not as units.
#include "report/JournalRow.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Dates "YYYY-MM-DD", both inclusive; an empty one leaves that side open.
struct ReportPeriod {
    std::string from;
    std::string to;
};

// The rows of the period, in their order: every row of each unit whose first record is
// dated within it (a unit tested across midnight, or retested days later under its
// number, is whole on the day it began, and on no other), and the rows without a unit
// run dated within it. `rows` in the order of time.
std::vector<JournalRow> RowsInPeriod(std::vector<JournalRow> rows, const ReportPeriod& period);

// The unit each row belongs to, numbered from 0 in the order of the units' first rows:
// the runs that carry one unit number (the last number entered in each run) are one
// unit, a run without a number is a unit of its own; kNoUnit for a row without a run.
inline constexpr std::size_t kNoUnit = static_cast<std::size_t>(-1);
std::vector<std::size_t> UnitOfRows(const std::vector<JournalRow>& rows);

// The rows of every run that carries `unitNumber`, in their order.
std::vector<JournalRow> RowsOfUnitNumber(std::vector<JournalRow> rows, const std::string& unitNumber);

enum class UnitResult { FirstPass, Retested, Unfinished };

struct UnitCounts {
    std::size_t units = 0;
    std::size_t firstPass = 0;
    std::size_t retested = 0;
    std::size_t unfinished = 0;
    std::size_t rows = 0;  // the journal's rows, units or not

    // First pass among the units, from 0 to 1; none without units.
    std::optional<double> FirstPassYield() const;
};

struct StationCounts {
    std::string station;  // empty: not known (an older file)
    UnitCounts counts;
};

struct TestedUnit {
    std::string id;          // its first run
    std::string station;     // of its first record
    std::string unitNumber;  // the last one entered for it
    std::string date;        // of its first record
    std::string operatorName;    // of its first record
    std::string programVersion;  // of its first record
    std::string firmwareFile;    // of its first done working-firmware load, without the folder
    std::string firmwareSha256;
    std::size_t runs = 0;        // unit runs under its number (1 without a number)
    UnitResult result = UnitResult::Unfinished;
    bool eepromCopyLost = false;  // a load of it could not keep the unit's EEPROM copy
    bool failed = false;          // some record of it failed (check-all's own aside)
    std::size_t failures = 0;     // its records that failed (check-all's own aside)
    std::optional<std::size_t> firstFailure;  // the first of them, by index as `rows`
    std::vector<std::size_t> rows;  // its rows, by index into the rows the figures came from
};

struct ActionFigures {
    std::string action;
    std::string caption;  // the last one the journal gives
    std::size_t runs = 0;
    std::size_t failures = 0;
    std::optional<double> medianSeconds;   // of the runs with a duration
    std::optional<double> longestSeconds;
};

struct NumberVariant {
    std::string numbers;  // the numbers of one wording, in its order: "11", "12, 100"
    std::size_t count = 0;
};

// Failures of one reason. Texts that differ only in their numbers ("Зафиксировано 11
// ошибок", "Зафиксировано 15 ошибок") are one reason, shown with "…" for the numbers
// ("Зафиксировано … ошибок") and the numbers beside it; a text that names none of the
// station's devices gets the caption of its action in front ("Загрузка PN420: Не
// удается найти указанный файл.").
struct ReasonCount {
    std::string reason;
    std::size_t count = 0;
    std::vector<NumberVariant> numbers;  // when its texts differ: most frequent first
};

struct DayYield {
    std::string date;
    std::size_t units = 0;
    std::size_t firstPass = 0;
};

struct FirmwareUse {
    std::string action;
    std::string caption;
    std::string file;  // the file's name without its folder
    std::string sha256;
    std::size_t loads = 0;
    std::size_t done = 0;  // its firmware went in (with its EEPROM copy kept or not)
};

// Units and failures of one operator, program version or working firmware: each unit
// counts for the operator and version of its first record and the working firmware of
// its first working-firmware load that was done.
struct GroupCounts {
    std::string name;    // the operator, the version, the firmware file ("" when none)
    std::string sha256;  // the firmware's
    UnitCounts counts;
    std::size_t failures = 0;  // failed records of its units, check-all's own aside
};

// A value the tests measure, against the limit the test judges it by. A value greater
// than `limit` fails the test.
struct Measurement {
    std::string title;     // "Потеряно пакетов из 50 — Связь по сети питания"
    std::string action;    // whose records: "ActTNet"
    std::string unit;      // "пакетов", "с"
    std::string axis;      // the value's name under its chart: "Потеряно пакетов"
    std::optional<double> limit;  // none: the test does not judge it
    bool whole = true;     // counts, not seconds
    std::vector<double> values;   // sorted
    std::size_t leftAside = 0;    // records that hold it but cannot be compared (a stopped link test)
    std::vector<std::pair<std::string, double>> dailyMedian;    // by the records' own dates
    std::vector<std::pair<std::string, double>> monthlyMedian;  // "2026-12"

    std::size_t WithinLimit() const;  // values not over the limit (all without one)
    std::optional<double> Median() const;
    // The value nineteen of twenty stay at or below (nearest rank).
    std::optional<double> Percentile95() const;
};

struct ReportFigures {
    UnitCounts total;
    std::size_t unitsWithNumber = 0;  // units whose runs carry a unit number
    std::size_t runsWithNumber = 0;   // their runs
    std::size_t rowsWithoutUnit = 0;
    std::vector<StationCounts> stations;  // by name, the unknown one last
    std::vector<ActionFigures> actions;   // tests in check-all's order, check-all, loads, adjustments
    // The failures the reasons count, of every action but check-all (whose own record
    // repeats its test's): each unit's first failure, and every failure without a unit
    // run. A unit's later failures follow from its first more often than not (a unit
    // without power fails every test after), so they are counted apart.
    std::size_t failures = 0;
    std::vector<ReasonCount> reasons;  // most frequent first, then by text
    std::size_t laterFailures = 0;
    std::vector<ReasonCount> laterReasons;
    std::array<std::size_t, 24> failuresByHour{};  // of the failures the reasons count
    std::vector<DayYield> days;        // by the date of each unit's first record
    std::vector<FirmwareUse> firmware;  // per load action, file and SHA-256
    std::vector<TestedUnit> units;        // by their first record
    std::vector<GroupCounts> operators;   // by name, an empty name last
    std::vector<GroupCounts> versions;
    std::vector<GroupCounts> firmwares;   // working firmware by file and SHA-256
    std::vector<Measurement> measurements;  // the link test, the message test, each test's duration
};

// `rows` in the order of time, as ReadJournalFolder gives them.
ReportFigures ComputeFigures(const std::vector<JournalRow>& rows);

// The reason a failure is counted under, before texts that differ in numbers are put
// together: its Причина (or Ошибка, or "причина не записана"), with the caption of its
// action in front when it names none of the station's devices, and a quoted path cut to
// the file's name.
std::string ShownReason(const JournalRow& row);

// The file's name of a path, without its folder ("/tmp/x/PN420.hex", "C:\fw\PN420.hex"
// -> "PN420.hex").
std::string FileNameOfPath(std::string_view path);
