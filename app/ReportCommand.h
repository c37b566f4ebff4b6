#pragma once
// The report of the verdict journal from the command line:
//
//   testpn420 --report [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД] [--unit NUMBER] [--format html|csv]
//                      [--out FILE] [--virtual-station]
//
// --unit gives one unit's history (every record under its number, whatever the dates, so
// not with --from or --to); --format csv the export of the units, one row each.
// It is made before any window exists, so it runs where there is no display. The page
// goes to FILE (a regular file or a new name; "-" is standard output), or to
// reports/report-YYYYMMDD-HHMMSS.html in the data folder, whose path is then printed on
// standard output. Exit codes: 0 written, 1 not written (the reason on standard error),
// 2 a usage error.
#include "report/Report.h"
#include "report/ReportFigures.h"

#include <QString>
#include <QStringList>

#include <string>

// Whether the command line is the report's: "--report", "--from", "--to", "--out",
// "--unit" or "--format" before any "--" (the others without --report are the report's
// usage errors).
bool IsReportCommandLine(int argc, char* argv[]);

int RunReportCommand(const QStringList& arguments);

// Where the station's report reads the journal and writes its page.
struct ReportFolders {
    QString journal;
    QString data;
};
// The real station: the journal folder of the settings (Records/JournalFolder), or
// journal/ in the data folder. The virtual station: its own.
ReportFolders StationReportFolders(bool virtualStation);

// What the command line asks for besides the period.
struct ReportChoice {
    ReportFormat format = ReportFormat::Html;
    std::string unitNumber;
};

// Makes the report of the journal folder for the period and writes it into reports/ of
// the data folder under a name of its own (".csv" for the export); its path. Raises
// StationError.
std::string WriteReportIntoDataFolder(const QString& journalFolder, const QString& dataFolder,
                                      const ReportPeriod& period, const ReportChoice& choice = {});
