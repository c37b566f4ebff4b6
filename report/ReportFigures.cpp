#include "ReportFigures.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

struct ActionTally {
    std::string caption;
    std::size_t runs = 0;
    std::size_t failures = 0;
    std::vector<double> seconds;
};

std::optional<double> Median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

UnitResult ResultOf(const TestedUnit& unit, const std::vector<JournalRow>& rows)
{
    bool workingFirmware = false;
    bool anyFailure = false;
    // Each test's last attempt so far.
    std::map<std::string, RowOutcome> lastAttempt;
    for (const std::size_t index : unit.rows) {
        const JournalRow& row = rows[index];
        const RowOutcome outcome = *OutcomeOf(row.verdict);
        if (row.action == kWorkingFirmwareLoad && outcome == RowOutcome::Passed)
            workingFirmware = true;
        if (KindOf(row.action) != RecordKind::Test)
            continue;
        lastAttempt[row.action] = outcome;
        anyFailure = anyFailure || outcome == RowOutcome::Failed;
    }
    const bool lastPassed = std::all_of(lastAttempt.begin(), lastAttempt.end(),
                                        [](const auto& test) { return test.second == RowOutcome::Passed; });
    if (!workingFirmware || !lastPassed)
        return UnitResult::Unfinished;
    return anyFailure ? UnitResult::Retested : UnitResult::FirstPass;
}

void CountUnit(UnitCounts& counts, UnitResult result)
{
    ++counts.units;
    switch (result) {
    case UnitResult::FirstPass: ++counts.firstPass; break;
    case UnitResult::Retested: ++counts.retested; break;
    case UnitResult::Unfinished: ++counts.unfinished; break;
    }
}

}  // namespace

std::optional<double> UnitCounts::FirstPassYield() const
{
    if (units == 0)
        return std::nullopt;
    return static_cast<double>(firstPass) / static_cast<double>(units);
}

std::vector<JournalRow> RowsInPeriod(std::vector<JournalRow> rows, const ReportPeriod& period)
{
    std::erase_if(rows, [&](const JournalRow& row) {
        return (!period.from.empty() && row.date < period.from) || (!period.to.empty() && row.date > period.to);
    });
    return rows;
}

ReportFigures ComputeFigures(const std::vector<JournalRow>& rows)
{
    ReportFigures figures;
    std::map<std::string, ActionTally> actions;
    std::map<std::string, std::size_t> reasons;
    std::map<std::string, UnitCounts> stations;
    std::map<std::tuple<std::string, std::string, std::string>, FirmwareUse> firmware;
    std::unordered_map<std::string, std::size_t> unitIndex;

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const JournalRow& row = rows[i];
        const bool failed = OutcomeOf(row.verdict) == RowOutcome::Failed;
        ++figures.total.rows;
        ++stations[row.station].rows;

        ActionTally& tally = actions[row.action];
        ++tally.runs;
        tally.failures += failed ? 1 : 0;
        if (row.seconds)
            tally.seconds.push_back(*row.seconds);
        if (!row.caption.empty())
            tally.caption = row.caption;

        if (failed && row.action != kCheckAll) {
            ++figures.failures;
            ++reasons[FailureReason(row)];
            ++figures.failuresByHour[static_cast<std::size_t>(row.hour)];
        }
        if (KindOf(row.action) == RecordKind::Load) {
            FirmwareUse& use = firmware[{row.action, row.firmwareFile, row.firmwareSha256}];
            use.action = row.action;
            if (!row.caption.empty())
                use.caption = row.caption;
            use.file = row.firmwareFile;
            use.sha256 = row.firmwareSha256;
            ++use.loads;
            use.done += failed ? 0 : 1;
        }

        if (row.unitRun.empty()) {
            ++figures.rowsWithoutUnit;
            continue;
        }
        const auto [place, created] = unitIndex.try_emplace(row.unitRun, figures.units.size());
        if (created) {
            TestedUnit unit;
            unit.id = row.unitRun;
            unit.station = row.station;
            unit.date = row.date;
            figures.units.push_back(std::move(unit));
        }
        TestedUnit& unit = figures.units[place->second];
        unit.rows.push_back(i);
        if (!row.unitNumber.empty())
            unit.unitNumber = row.unitNumber;
    }

    std::map<std::string, DayYield> days;
    for (TestedUnit& unit : figures.units) {
        unit.result = ResultOf(unit, rows);
        CountUnit(figures.total, unit.result);
        CountUnit(stations[unit.station], unit.result);
        DayYield& day = days[unit.date];
        day.date = unit.date;
        ++day.units;
        day.firstPass += unit.result == UnitResult::FirstPass ? 1 : 0;
    }
    for (auto& [date, day] : days)
        figures.days.push_back(day);
    for (auto& [name, counts] : stations)
        figures.stations.push_back({name, counts});
    // Rows of no known station (the older files) last.
    std::stable_partition(figures.stations.begin(), figures.stations.end(),
                          [](const StationCounts& station) { return !station.station.empty(); });

    for (auto& [action, tally] : actions) {
        ActionFigures row;
        row.action = action;
        row.caption = tally.caption;
        row.runs = tally.runs;
        row.failures = tally.failures;
        row.medianSeconds = Median(tally.seconds);
        if (!tally.seconds.empty())
            row.longestSeconds = *std::max_element(tally.seconds.begin(), tally.seconds.end());
        figures.actions.push_back(std::move(row));
    }
    std::stable_sort(figures.actions.begin(), figures.actions.end(), [](const ActionFigures& a, const ActionFigures& b) {
        return ActionOrder(a.action) < ActionOrder(b.action);
    });

    for (auto& [reason, count] : reasons)
        figures.reasons.push_back({reason, count});
    std::stable_sort(figures.reasons.begin(), figures.reasons.end(),
                     [](const ReasonCount& a, const ReasonCount& b) { return a.count > b.count; });

    for (auto& [key, use] : firmware)
        figures.firmware.push_back(std::move(use));
    std::stable_sort(figures.firmware.begin(), figures.firmware.end(), [](const FirmwareUse& a, const FirmwareUse& b) {
        return std::make_tuple(ActionOrder(a.action), -static_cast<long long>(a.loads)) <
               std::make_tuple(ActionOrder(b.action), -static_cast<long long>(b.loads));
    });
    return figures;
}
