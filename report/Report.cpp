/*
 * Makes the report's text from the journal folder and puts a finished text on disk. MakeReport
 * reads the journal, picks the rows of one unit or of the period, computes the figures and hands
 * them to the CSV export or to one of two HTML pages. Both writers first write a temporary file in
 * the destination folder and then give it its final name, so a failed write does not touch an
 * existing report. Failures on the way to the file end in Refuse, which throws StationError.
 */
#include "Report.h"

#include "platform/NewFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "report/HtmlReport.h"
#include "report/JournalReader.h"
#include "report/UnitExport.h"

#include <filesystem>
#include <string>

namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw StationError("Не удается записать отчёт в файл " + path + ": " + reason);
}

[[noreturn]] void Refuse(const std::string& path, int code)
{
    Refuse(path, SystemErrorText(code));
}

// Where the page of `path` goes: the name itself, or the file a symbolic link there names.
// Only a regular file is replaced; a device, a FIFO, a folder is never renamed over (run
// as root, that would put a page where /dev/full was). Raises StationError.
std::filesystem::path PageTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path target = PathFromUtf8(path);
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(target, ec);
    // A missing name may set ec as well as the type not_found. That is the ordinary case of a new
    // file, so it is let through here.
    if (ec && link.type() != fs::file_type::not_found)
        Refuse(path, SystemErrorFromCode(ec));
    if (link.type() == fs::file_type::not_found)
        return target;  // a new name
    // Renaming over the link itself would replace the link. canonical follows the whole chain and
    // needs an existing end, so a link to a missing file is refused.
    if (fs::is_symlink(link)) {
        // The page replaces the file the link names, and the link stays.
        target = fs::canonical(target, ec);
        if (ec)
            Refuse(path, SystemErrorFromCode(ec));
    }
    const fs::file_status status = fs::status(target, ec);
    if (ec)
        Refuse(path, SystemErrorFromCode(ec));
    if (fs::is_directory(status))
        Refuse(path, "Указанный путь ведет к папке, а не к файлу.");
    if (!fs::is_regular_file(status))
        Refuse(path, "Указанный путь ведет к устройству или каналу, а не к файлу; отчёт пишется только в "
                     "обычный файл (или «-» — в стандартный вывод).");
    return target;
}

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = PathFromUtf8(path).parent_path();
    // A bare file name has no parent path; its folder is the current one.
    return parent.empty() ? std::string(".") : Utf8FromPath(parent);
}

}  // namespace

std::string MakeReport(const ReportRequest& request, ReportCompleteness* completeness)
{
    Journal journal = ReadJournalFolder(request.journalFolder);
    // The file list is read here for the caller; a file with a problem is listed once, under that
    // problem.
    if (completeness) {
        *completeness = {};
        completeness->folderMissing = journal.folderMissing;
        completeness->folderProblem = journal.folderProblem;
        completeness->rowsSkipped = journal.SkippedRows();
        for (const JournalFile& file : journal.files) {
            if (!file.problem.empty())
                completeness->filesLeftOut.push_back(file.name + ": " + file.problem);
            else if (file.PassedOver())
                completeness->filesLeftOut.push_back(file.name + ": не журнал");
        }
    }
    // The rows are moved out of the journal, so from here on `rows` holds the records and
    // `journal` serves for its files. A unit number takes the place of the period.
    const std::vector<JournalRow> rows = request.unitNumber.empty()
                                             ? RowsInPeriod(std::move(journal.rows), request.period)
                                             : RowsOfUnitNumber(std::move(journal.rows), request.unitNumber);
    const ReportFigures figures = ComputeFigures(rows);
    if (completeness) {
        completeness->records = rows.size();
        if (!request.unitNumber.empty())
            completeness->unitFound = !figures.units.empty();
    }
    // The CSV format is decided first, so a request for one unit in CSV gets the export and not
    // the history page.
    if (request.format == ReportFormat::Csv)
        return UnitExportCsv(rows, figures);
    const ReportContext context{request.journalFolder, request.period, request.madeAt};
    if (!request.unitNumber.empty())
        return UnitHistoryPage(journal, rows, figures, context, request.unitNumber);
    return ReportPage(journal, rows, figures, context);
}

void WriteReportFile(const std::string& path, const std::string& page)
{
    // The target is settled before anything is written, so a refused path leaves no temporary file
    // behind.
    const std::filesystem::path target = PageTarget(path);
    const std::string folder = FolderOf(Utf8FromPath(target));
    std::string temporary;
    // The temporary file lies in the target's own folder, since a rename cannot cross file
    // systems.
    if (const int code = WriteTemporaryFile(folder, page, temporary))
        Refuse(path, code);
    std::error_code ec;
    std::filesystem::rename(PathFromUtf8(temporary), target, ec);
    if (ec) {
        // Refuse throws, so the temporary file has to go first.
        RemoveFile(temporary);
        Refuse(path, SystemErrorFromCode(ec));
    }
}

std::string WriteNewReportFile(const std::string& folder, const std::string& stamp, const std::string& page,
                               const std::string& extension)
{
    // Built before the folder is made, so that a refusal can name the file.
    const std::string first = JoinPath(folder, "report-" + stamp + extension);
    if (const int code = CreateFolders(folder))
        Refuse(first, code);
    std::string temporary;
    if (const int code = WriteTemporaryFile(folder, page, temporary))
        Refuse(first, code);
    // The page is written once and only its name is tried again: "report-S.html",
    // "report-S-2.html", up to "-1000". A code other than a taken name ends the search at once.
    for (int n = 1;; ++n) {
        const std::string path = n == 1 ? first : JoinPath(folder, "report-" + stamp + "-" + std::to_string(n) + extension);
        const int code = PlaceUnderNewName(temporary, path);
        if (code == 0)
            return path;
        if (!NameTaken(code) || n == 1000) {
            RemoveFile(temporary);
            Refuse(path, code);
        }
    }
}
