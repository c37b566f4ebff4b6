#pragma once
// The report as one HTML page in Russian: well-formed XML as well as HTML5 (void
// elements closed, every text from the journal escaped), the charts inline, nothing
// fetched when it is viewed, laid out for the screen and for A4 paper.
#include "report/JournalReader.h"
#include "report/ReportFigures.h"

#include <string>
#include <vector>

struct ReportContext {
    std::string journalFolder;  // shown on the page
    ReportPeriod period;
    std::string madeAt;  // when the report was made, as the page shows it: "15.12.2026 16:40"
};

// The page stays a few printed pages and well under a megabyte however long the journal
// is: what grows with it is cut to these, and the page says what it left out.
//
// The reasons chart shows this many bars at most; the table this many reasons, the rest
// in one row.
inline constexpr std::size_t kMostReasonBars = 15;
inline constexpr std::size_t kMostReasonRows = 15;
// More days than this with units are shown by months.
inline constexpr std::size_t kMostDays = 31;
// The failed units shown with their rows: the latest.
inline constexpr std::size_t kMostFailedUnits = 5;
// A unit's rows shown: all up to this many, else the first kFirstUnitRows and the last.
inline constexpr std::size_t kMostUnitRows = 30;
inline constexpr std::size_t kFirstUnitRows = 10;

// One unit's history: every record of the runs under `unitNumber`, whatever the period.
std::string UnitHistoryPage(const Journal& journal, const std::vector<JournalRow>& rows, const ReportFigures& figures,
                            const ReportContext& context, const std::string& unitNumber);

// `rows` are the rows of the period that `figures` were worked out from.
std::string ReportPage(const Journal& journal, const std::vector<JournalRow>& rows, const ReportFigures& figures,
                       const ReportContext& context);
