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

// The reasons chart shows this many bars at most; the table lists every reason.
inline constexpr std::size_t kMostReasonBars = 15;

// `rows` are the rows of the period that `figures` were worked out from.
std::string ReportPage(const Journal& journal, const std::vector<JournalRow>& rows, const ReportFigures& figures,
                       const ReportContext& context);
