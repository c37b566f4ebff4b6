// A verdict journal file as the report reads it (ReadJournalText), its figures and its
// page. Every row kept has a calendar date, a time of day and a verdict; the figures add
// up; the page is well-formed UTF-8 without control characters, whatever the file held.
#include "report/HtmlReport.h"
#include "report/JournalReader.h"
#include "report/ReportFigures.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <numeric>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Journal journal;
    ReadJournalText(text, "2026-12-ST.csv", journal);
    FUZZ_CHECK(journal.files.size() == 1);
    FUZZ_CHECK(journal.files[0].rowsRead == journal.rows.size());
    FUZZ_CHECK(journal.files[0].skippedLines.size() == journal.files[0].SkippedRows());
    for (const JournalRow& row : journal.rows) {
        FUZZ_CHECK(IsCalendarDate(row.date));
        FUZZ_CHECK(row.hour >= 0 && row.hour < 24 && row.time.size() == 8);
        FUZZ_CHECK(OutcomeOf(row.verdict).has_value() && !row.action.empty());
        FUZZ_CHECK(!row.seconds || *row.seconds >= 0);
    }

    const ReportFigures figures = ComputeFigures(journal.rows);
    const UnitCounts& total = figures.total;
    FUZZ_CHECK(total.firstPass + total.retested + total.unfinished == total.units);
    FUZZ_CHECK(total.units == figures.units.size() && total.rows == journal.rows.size());
    const auto sum = [](const auto& items, auto field) {
        return std::accumulate(items.begin(), items.end(), std::size_t{0},
                               [&](std::size_t n, const auto& item) { return n + field(item); });
    };
    FUZZ_CHECK(sum(figures.reasons, [](const ReasonCount& r) { return r.count; }) == figures.failures);
    FUZZ_CHECK(std::accumulate(figures.failuresByHour.begin(), figures.failuresByHour.end(), std::size_t{0}) ==
               figures.failures);
    FUZZ_CHECK(sum(figures.days, [](const DayYield& d) { return d.units; }) == total.units);
    FUZZ_CHECK(sum(figures.stations, [](const StationCounts& s) { return s.counts.rows; }) == total.rows);

    const std::string page = ReportPage(journal, journal.rows, figures, {"папка", {}, "сейчас"});
    FUZZ_CHECK(IsWellFormedUtf8(page));
    for (const char c : page)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\r' || c == '\t');
    return 0;
}
