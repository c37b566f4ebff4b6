#include "HtmlReport.h"

#include "report/HtmlText.h"
#include "report/NumberText.h"
#include "report/SvgCharts.h"

namespace {

constexpr const char* kStyle =
    "@page { size: A4; margin: 15mm }\n"
    "body { font-family: sans-serif; font-size: 10pt; color: #222; max-width: 180mm; margin: 0 auto; padding: 8px }\n"
    "h1 { font-size: 16pt; margin: 0 0 6pt }\n"
    "h2 { font-size: 13pt; margin: 18pt 0 6pt; border-bottom: 1px solid #999; page-break-after: avoid; break-after: avoid }\n"
    "h3 { font-size: 11pt; margin: 12pt 0 4pt; page-break-after: avoid; break-after: avoid }\n"
    "p { margin: 4pt 0 }\n"
    "table { border-collapse: collapse; width: 100%; margin: 6pt 0; page-break-inside: avoid; break-inside: avoid }\n"
    "th, td { border: 1px solid #bbb; padding: 2pt 4pt; text-align: left; vertical-align: top }\n"
    "th { background: #eef1f5 }\n"
    ".n { text-align: right }\n"
    "td.n { white-space: nowrap }\n"
    "tr.total td { font-weight: bold }\n"
    "figure { margin: 6pt 0; page-break-inside: avoid; break-inside: avoid }\n"
    "svg { display: block; max-width: 100%; height: auto }\n"
    ".file { white-space: nowrap }\n"
    ".hash { font-family: monospace; font-size: 8pt; word-break: break-all }\n"
    ".note { color: #555 }\n"
    ".unit { page-break-inside: avoid; break-inside: avoid }\n"
    "@media print { body { max-width: none; padding: 0 } }\n";

class Page {
public:
    Page& operator<<(const std::string& markup)
    {
        html_ += markup;
        return *this;
    }
    std::string& Html() { return html_; }

    void Heading(const std::string& tag, const std::string& text) { html_ += "<" + tag + ">" + Escaped(text) + "</" + tag + ">\n"; }
    void Note(const std::string& text) { html_ += "<p class=\"note\">" + Escaped(text) + "</p>\n"; }

    // A header row; a name starting with "#" is a number column.
    void TableHead(std::initializer_list<std::string> names)
    {
        html_ += "<table><thead><tr>";
        for (const std::string& name : names) {
            const bool number = name.starts_with('#');
            html_ += number ? "<th scope=\"col\" class=\"n\">" + Escaped(name.substr(1)) + "</th>"
                            : "<th scope=\"col\">" + Escaped(name) + "</th>";
        }
        html_ += "</tr></thead><tbody>\n";
    }
    void TableEnd() { html_ += "</tbody></table>\n"; }

private:
    std::string html_;
};

// Table cells: text (escaped, line breaks kept), a number, a hash, already made markup.
std::string Cell(const std::string& text) { return "<td>" + EscapedLines(text) + "</td>"; }
std::string NumberCell(const std::string& text) { return "<td class=\"n\">" + Escaped(text) + "</td>"; }
std::string HashCell(const std::string& text) { return "<td class=\"hash\">" + Escaped(text) + "</td>"; }
std::string Row(const std::string& cells, const char* cls = nullptr)
{
    return std::string(cls ? "<tr class=\"" + std::string(cls) + "\">" : "<tr>") + cells + "</tr>\n";
}

std::string ShareText(std::size_t part, std::size_t whole)
{
    return whole ? PercentText(static_cast<double>(part) / static_cast<double>(whole)) : "—";
}

std::string StationName(const std::string& station)
{
    return station.empty() ? "не указана" : station;
}

std::string ResultText(UnitResult result)
{
    switch (result) {
    case UnitResult::FirstPass: return "все тесты пройдены с первого раза";
    case UnitResult::Retested: return "тесты пройдены после повторной проверки";
    case UnitResult::Unfinished: return "не закончено";
    }
    return "";
}

std::string PeriodText(const ReportPeriod& period)
{
    if (period.from.empty() && period.to.empty())
        return "все записи журнала";
    std::string text;
    if (!period.from.empty())
        text += "с " + DateText(period.from);
    if (!period.to.empty())
        text += std::string(text.empty() ? "" : " ") + "по " + DateText(period.to);
    return text + " включительно";
}

void Summary(Page& page, const Journal& journal, const ReportFigures& figures, const ReportContext& context)
{
    page << "<p>Период: " << Escaped(PeriodText(context.period)) << ".<br/>Папка журнала: "
         << Escaped(context.journalFolder) << ".<br/>Составлен: " << Escaped(context.madeAt) << ".</p>\n";
    std::size_t filesRead = 0;
    for (const JournalFile& file : journal.files)
        filesRead += file.problem.empty() ? 1 : 0;
    page << "<p>Записей за период: " << CountText(figures.total.rows) << " (прочитано файлов: " << CountText(filesRead)
         << "). Пропущено строк: " << CountText(journal.SkippedRows())
         << (journal.SkippedRows() || filesRead != journal.files.size() ? " — см. «Файлы журнала»" : "") << ".</p>\n";
    if (!journal.folderProblem.empty())
        page << "<p><strong>Папку журнала не удается прочитать: " << Escaped(journal.folderProblem) << "</strong></p>\n";
}

void UnitTotals(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "Итоги");
    page.TableHead({"Станция", "#Записей", "#УОО", "#С первого раза", "#После повторной проверки", "#Не закончены",
                    "#Выход годных с первого раза"});
    const auto cells = [](const std::string& name, const UnitCounts& c) {
        const std::optional<double> yield = c.FirstPassYield();
        return Cell(name) + NumberCell(CountText(c.rows)) + NumberCell(CountText(c.units)) +
               NumberCell(CountText(c.firstPass)) + NumberCell(CountText(c.retested)) +
               NumberCell(CountText(c.unfinished)) + NumberCell(yield ? PercentText(*yield) : "—");
    };
    for (const StationCounts& station : figures.stations)
        page << Row(cells(StationName(station.station), station.counts));
    page << Row(cells("Всего", figures.total), "total");
    page.TableEnd();
    page.Note("УОО — прогон УОО на станции (столбец «Прогон»), от загрузки тестовой прошивки до следующей. "
              "С первого раза: рабочая прошивка загружена, ни одна попытка ни одного теста не дала «Ошибка». "
              "После повторной проверки: рабочая прошивка загружена, последняя попытка каждого теста — «Верно», "
              "но какая-то попытка дала «Ошибка». Не закончены: остальные (рабочая прошивка не загружена или "
              "последняя попытка какого-то теста — «Ошибка»).");
    if (figures.rowsWithoutUnit)
        page.Note("Записей без прогона (файлы прежнего вида): " + CountText(figures.rowsWithoutUnit) +
                  "; они учтены в цифрах по тестам, причинам, часам и прошивкам, но не в числе УОО.");
}

void Actions(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "Тесты, загрузки и подстройки");
    if (figures.actions.empty()) {
        page.Note("Записей нет.");
        return;
    }
    page.TableHead({"Действие", "Название", "#Выполнений", "#Отказов", "#Доля отказов", "#Медиана, с", "#Дольше всего, с"});
    for (const ActionFigures& action : figures.actions)
        page << Row(Cell(action.action) + Cell(action.caption) + NumberCell(CountText(action.runs)) +
                    NumberCell(CountText(action.failures)) + NumberCell(ShareText(action.failures, action.runs)) +
                    NumberCell(action.medianSeconds ? SecondsText(*action.medianSeconds) : "—") +
                    NumberCell(action.longestSeconds ? SecondsText(*action.longestSeconds) : "—"));
    page.TableEnd();
    page.Note("Отказ — итог «Ошибка» или «не выполнено». Длительность — от начала действия до его конца.");
}

void Reasons(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "Причины отказов");
    if (figures.failures == 0) {
        page.Note("Отказов нет.");
        return;
    }
    page << "<figure>" << ParetoChart(figures.reasons, figures.failures, kMostReasonBars) << "</figure>\n";
    if (figures.reasons.size() > kMostReasonBars)
        page.Note("На графике — " + CountText(kMostReasonBars) + " самых частых причин из " +
                  CountText(figures.reasons.size()) + "; в таблице — все.");
    page.TableHead({"#№", "Причина", "#Отказов", "#Доля", "#Накоплено"});
    std::size_t cumulative = 0;
    for (std::size_t i = 0; i < figures.reasons.size(); ++i) {
        const ReasonCount& reason = figures.reasons[i];
        cumulative += reason.count;
        page << Row(NumberCell(std::to_string(i + 1)) + Cell(reason.reason) + NumberCell(CountText(reason.count)) +
                    NumberCell(ShareText(reason.count, figures.failures)) +
                    NumberCell(ShareText(cumulative, figures.failures)));
    }
    page.TableEnd();
    page.Note("Отказов: " + CountText(figures.failures) +
              ". Причина — столбец «Причина», без неё — текст ошибки, без него — «причина не записана». "
              "Запись самой проверки всех тестов не считается: её отказ уже учтён отказом теста.");
}

void Hours(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "Отказы по часам суток");
    page << "<figure>" << HourChart(figures.failuresByHour) << "</figure>\n";
    page.Note("Час — по времени начала действия; отказы те же, что в причинах.");
}

void Days(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "Выход годных с первого раза по дням");
    if (figures.days.empty()) {
        page.Note("УОО нет.");
        return;
    }
    page << "<figure>" << DayYieldChart(figures.days) << "</figure>\n";
    page.TableHead({"Дата", "#УОО", "#С первого раза", "#Выход годных с первого раза"});
    for (const DayYield& day : figures.days)
        page << Row(Cell(DateText(day.date)) + NumberCell(CountText(day.units)) + NumberCell(CountText(day.firstPass)) +
                    NumberCell(ShareText(day.firstPass, day.units)));
    page.TableEnd();
    page.Note("Каждый УОО учтён в дне своей первой записи.");
}

void Firmware(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "Загруженные прошивки");
    if (figures.firmware.empty()) {
        page.Note("Загрузок нет.");
        return;
    }
    page.TableHead({"Загрузка", "Файл прошивки", "SHA-256", "#Загрузок", "#Выполнено"});
    for (const FirmwareUse& use : figures.firmware)
        page << Row(Cell(use.caption.empty() ? use.action : use.caption + " (" + use.action + ")") +
                    Cell(use.file.empty() ? "не записан" : use.file) + HashCell(use.sha256.empty() ? "—" : use.sha256) +
                    NumberCell(CountText(use.loads)) + NumberCell(CountText(use.done)));
    page.TableEnd();
}

void FailedUnits(Page& page, const std::vector<JournalRow>& rows, const ReportFigures& figures)
{
    page.Heading("h2", "УОО с отказами");
    bool any = false;
    for (const TestedUnit& unit : figures.units) {
        if (unit.result == UnitResult::FirstPass)
            continue;
        any = true;
        page << "<div class=\"unit\">";
        page.Heading("h3", "Прогон " + unit.id);
        page << "<p>Станция: " << Escaped(StationName(unit.station)) << ". Номер УОО: "
             << Escaped(unit.unitNumber.empty() ? "не введён" : unit.unitNumber) << ". Итог: "
             << Escaped(ResultText(unit.result)) << ".</p>\n";
        page.TableHead({"Дата", "Время", "Действие", "Итог", "#Длительность, с", "Ошибка или причина"});
        for (const std::size_t index : unit.rows) {
            const JournalRow& row = rows[index];
            const bool failed = OutcomeOf(row.verdict) == RowOutcome::Failed;
            page << Row(Cell(DateText(row.date)) + Cell(row.time) +
                        Cell(row.caption.empty() ? row.action : row.caption) + Cell(row.verdict) +
                        NumberCell(row.seconds ? SecondsText(*row.seconds) : "—") +
                        Cell(failed ? FailureReason(row) : row.error));
        }
        page.TableEnd();
        page << "</div>\n";
    }
    if (!any)
        page.Note("Таких нет.");
}

std::string LinesText(const std::vector<std::size_t>& lines)
{
    constexpr std::size_t kShown = 20;
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < kShown; ++i)
        text += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > kShown)
        text += ", …";
    return text;
}

void Files(Page& page, const Journal& journal)
{
    page.Heading("h2", "Файлы журнала");
    if (journal.files.empty()) {
        page.Note("В папке журнала нет файлов *.csv.");
        return;
    }
    page.TableHead({"Файл", "#Прочитано строк", "#Пропущено строк", "Почему пропущены", "Строки файла"});
    for (const JournalFile& file : journal.files) {
        std::string why;
        if (!file.problem.empty())
            why = "файл не прочитан: " + file.problem;
        for (std::size_t r = 0; r < kSkipReasons; ++r)
            if (file.skipped[r])
                why += (why.empty() ? "" : "; ") + std::string(SkipReasonText(static_cast<SkipReason>(r))) + ": " +
                       CountText(file.skipped[r]);
        page << Row("<td class=\"file\">" + Escaped(file.name) + "</td>" + NumberCell(CountText(file.rowsRead)) + NumberCell(CountText(file.SkippedRows())) +
                    Cell(why) + Cell(LinesText(file.skippedLines)));
    }
    page.TableEnd();
    page.Note("Строка пропускается, когда в ней не столько полей, сколько столбцов в заголовке, когда кавычка в ней "
              "не закрыта, когда дата или время в ней не читаются, когда в ней нет действия или итог не из журнала; "
              "файл — когда его заголовок не заголовок журнала. Строки считаются по файлу, с заголовком как первой. "
              "Фильтр дат к пропущенным строкам не применяется.");
}

}  // namespace

std::string ReportPage(const Journal& journal, const std::vector<JournalRow>& rows, const ReportFigures& figures,
                       const ReportContext& context)
{
    Page page;
    page.Html().reserve(64 * 1024 + rows.size() * 64);
    page << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\"/>\n"
         << "<title>Отчёт о проверках</title>\n<style>\n" << kStyle << "</style>\n</head>\n<body>\n";
    page.Heading("h1", "Отчёт о проверках");
    Summary(page, journal, figures, context);
    UnitTotals(page, figures);
    Actions(page, figures);
    Reasons(page, figures);
    Hours(page, figures);
    Days(page, figures);
    Firmware(page, figures);
    FailedUnits(page, rows, figures);
    Files(page, journal);
    page << "</body>\n</html>\n";
    return std::move(page.Html());
}
