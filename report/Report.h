#pragma once
// The station's report: from the journal's files to one HTML page, and the page to a
// file. Nothing here knows of a window or a command line; both only call it.
#include "report/ReportFigures.h"

#include <string>

enum class ReportFormat {
    Html,  // the page
    Csv,   // one row a unit, in the journal's CSV dialect (UnitExport.h)
};

struct ReportRequest {
    std::string journalFolder;
    ReportPeriod period;
    std::string madeAt;  // shown on the page: "15.12.2026 16:40"
    ReportFormat format = ReportFormat::Html;
    // Not empty: one unit's history, every record of the runs under this number across
    // stations and days, whatever the period.
    std::string unitNumber = {};
};

// What a script must know of a report besides its page: whether it stands on the whole
// journal, and whether the unit asked for was found.
struct ReportCompleteness {
    bool folderMissing = false;      // no journal folder at all
    std::string folderProblem;       // the folder could not be listed: why
    std::vector<std::string> filesLeftOut;  // "name: why" of each file not read, or read as no journal
    std::size_t rowsSkipped = 0;     // rows of the files read that could not be taken
    bool unitFound = true;           // a unit's history: records of the number were found
    std::size_t records = 0;         // the records the page or the export stands on

    bool JournalThere() const { return !folderMissing && folderProblem.empty(); }
    bool Whole() const { return JournalThere() && filesLeftOut.empty() && rowsSkipped == 0; }
};

// The page of every record of the folder dated within the period (or the export of its
// units, or one unit's history); `completeness`, when given, says what it stands on.
std::string MakeReport(const ReportRequest& request, ReportCompleteness* completeness = nullptr);

// Writes the page to `path`: a new file, or over the regular file of that name (or the
// one a symbolic link there names). Anything else there, a folder, a device, a FIFO, is
// refused and left as it is. The page appears whole or not at all: it is written beside
// and renamed. Raises StationError "Не удается записать отчёт в файл …: <reason>".
void WriteReportFile(const std::string& path, const std::string& page);

// Writes the page into `folder` (made where missing) under the name
// "report-<stamp>.html", or "report-<stamp>-2.html" and so on when that is taken, never
// over another report; returns the file's path. Raises StationError as above. The export
// goes by ".csv".
std::string WriteNewReportFile(const std::string& folder, const std::string& stamp, const std::string& page,
                               const std::string& extension = ".html");
