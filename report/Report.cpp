#include "Report.h"

#include "platform/NewFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"
#include "report/HtmlReport.h"
#include "report/JournalReader.h"

#include <filesystem>

namespace {

[[noreturn]] void Refuse(const std::string& path, int code)
{
    throw StationError("Не удается записать отчёт в файл " + path + ": " + SystemErrorText(code));
}

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = PathFromUtf8(path).parent_path();
    return parent.empty() ? std::string(".") : Utf8FromPath(parent);
}

}  // namespace

std::string MakeReport(const ReportRequest& request)
{
    Journal journal = ReadJournalFolder(request.journalFolder);
    const std::vector<JournalRow> rows = RowsInPeriod(std::move(journal.rows), request.period);
    const ReportFigures figures = ComputeFigures(rows);
    return ReportPage(journal, rows, figures, {request.journalFolder, request.period, request.madeAt});
}

void WriteReportFile(const std::string& path, const std::string& page)
{
    const std::string folder = FolderOf(path);
    std::string temporary;
    if (const int code = WriteTemporaryFile(folder, page, temporary))
        Refuse(path, code);
    std::error_code ec;
    std::filesystem::rename(PathFromUtf8(temporary), PathFromUtf8(path), ec);
    if (ec) {
        RemoveFile(temporary);
        Refuse(path, SystemErrorFromCode(ec));
    }
}

std::string WriteNewReportFile(const std::string& folder, const std::string& stamp, const std::string& page)
{
    const std::string first = JoinPath(folder, "report-" + stamp + ".html");
    if (const int code = CreateFolders(folder))
        Refuse(first, code);
    std::string temporary;
    if (const int code = WriteTemporaryFile(folder, page, temporary))
        Refuse(first, code);
    for (int n = 1;; ++n) {
        const std::string path = n == 1 ? first : JoinPath(folder, "report-" + stamp + "-" + std::to_string(n) + ".html");
        const int code = PlaceUnderNewName(temporary, path);
        if (code == 0)
            return path;
        if (!NameTaken(code) || n == 1000) {
            RemoveFile(temporary);
            Refuse(path, code);
        }
    }
}
