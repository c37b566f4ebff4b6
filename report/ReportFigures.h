#pragma once
// The report's figures, worked out from the journal's rows of a period.
//
// A unit is one unit run (the Прогон column): every record from its test-firmware load
// on. Of its records count the eleven tests' and the working-firmware load's:
//   finished      a working-firmware load of the run was done ("выполнено…"), and the
//                 last attempt of every test the run ran is "Верно";
//   first pass    finished, and no attempt of any of its tests failed;
//   retested      finished, but some attempt of a test failed;
//   unfinished    not finished (no working firmware, or a test failed at its last try).
// Rows without a unit run (the older files) count in the figures per action, per
// reason, per hour and per firmware, but not as units.
#include "report/JournalRow.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Dates "YYYY-MM-DD", both inclusive; an empty one leaves that side open.
struct ReportPeriod {
    std::string from;
    std::string to;
};

// The rows dated within the period, in their order.
std::vector<JournalRow> RowsInPeriod(std::vector<JournalRow> rows, const ReportPeriod& period);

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
    std::string id;
    std::string station;     // of its first record
    std::string unitNumber;  // the last one entered for it
    std::string date;        // of its first record
    UnitResult result = UnitResult::Unfinished;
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

struct ReasonCount {
    std::string reason;
    std::size_t count = 0;
};

struct DayYield {
    std::string date;
    std::size_t units = 0;
    std::size_t firstPass = 0;
};

struct FirmwareUse {
    std::string action;
    std::string caption;
    std::string file;
    std::string sha256;
    std::size_t loads = 0;
    std::size_t done = 0;
};

struct ReportFigures {
    UnitCounts total;
    std::size_t rowsWithoutUnit = 0;
    std::vector<StationCounts> stations;  // by name, the unknown one last
    std::vector<ActionFigures> actions;   // tests in check-all's order, check-all, loads, adjustments
    // Failures of every action but check-all (whose own record repeats its test's).
    std::size_t failures = 0;
    std::vector<ReasonCount> reasons;  // most frequent first, then by text
    std::array<std::size_t, 24> failuresByHour{};
    std::vector<DayYield> days;        // by the date of each unit's first record
    std::vector<FirmwareUse> firmware;  // per load action, file and SHA-256
    std::vector<TestedUnit> units;        // by their first record
};

// `rows` in the order of time, as ReadJournalFolder gives them.
ReportFigures ComputeFigures(const std::vector<JournalRow>& rows);
