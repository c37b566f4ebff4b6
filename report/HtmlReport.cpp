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

// "«a.csv», «b.csv»": names the page quotes.
std::string Quoted(const std::string& name)
{
    return "«" + name + "»";
}

void Summary(Page& page, const Journal& journal, const ReportFigures& figures, const ReportContext& context)
{
    page << "<p>Период: " << Escaped(PeriodText(context.period)) << ".<br/>Папка журнала: "
         << Escaped(context.journalFolder) << ".<br/>Составлен: " << Escaped(context.madeAt) << ".</p>\n";
    std::size_t filesRead = 0;
    std::string passedOver;
    for (const JournalFile& file : journal.files) {
        filesRead += file.problem.empty() && !file.PassedOver() ? 1 : 0;
        if (file.PassedOver())
            passedOver += (passedOver.empty() ? "" : ", ") + Quoted(file.name);
    }
    page << "<p>Записей за период: " << CountText(figures.total.rows) << " (прочитано файлов: " << CountText(filesRead)
         << "). Пропущено строк: " << CountText(journal.SkippedRows())
         << (journal.SkippedRows() || filesRead != journal.files.size() ? " — см. «Файлы журнала»" : "") << ".</p>\n";
    if (!passedOver.empty())
        page << "<p>Не журнал (первая строка — не заголовок журнала), файл пропущен: " << Escaped(passedOver)
             << ".</p>\n";
    if (const std::size_t duplicates = journal.Duplicates()) {
        std::string from;
        for (const JournalFile& file : journal.files)
            if (file.duplicates)
                from += (from.empty() ? "" : "; ") + Quoted(file.name) + " — " + CountText(file.duplicates);
        page << "<p>Повторы записей не учтены: " << CountText(duplicates) << " (" << Escaped(from)
             << "). Запись, которая есть в журнале дважды (тот же прогон, действие, дата и время), "
                "учтена один раз.</p>\n";
    }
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
    page.Note("УОО — прогон УОО на станции (столбец «Прогон»), от загрузки тестовой прошивки до следующей; "
              "он учтён целиком в дне своей первой записи, и в период попадает по этому дню. "
              "С первого раза: рабочая прошивка загружена, ни одна попытка ни одного теста не дала «Ошибка». "
              "После повторной проверки: рабочая прошивка загружена, последняя попытка каждого теста — «Верно», "
              "но какая-то попытка дала «Ошибка». Не закончены: остальные (рабочая прошивка не загружена, "
              "последняя попытка какого-то теста — «Ошибка» или копия EEPROM УОО не сохранена).");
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
    page.Note("Отказ — итог «Ошибка» или «не выполнено», а также итог с пометкой после запятой "
              "(«выполнено, копия EEPROM не сохранена»). Длительность — от начала действия до его конца.");
}

// "11 (3); 15 (1)": the numbers of each wording of a reason, and how often it came.
std::string NumbersText(const std::vector<NumberVariant>& numbers)
{
    constexpr std::size_t kShown = 8;
    std::string text;
    for (std::size_t i = 0; i < numbers.size() && i < kShown; ++i)
        text += (i ? "; " : "") + numbers[i].numbers + " (" + CountText(numbers[i].count) + ")";
    if (numbers.size() > kShown)
        text += "; …";
    return text;
}

// The table of reasons: the most frequent kMostReasonRows, numbered as the chart's bars,
// the rest in one row.
void ReasonTable(Page& page, const std::vector<ReasonCount>& reasons, std::size_t failures)
{
    page.TableHead({"#№", "Причина", "Числа в тексте (раз)", "#Отказов", "#Доля", "#Накоплено"});
    std::size_t cumulative = 0;
    for (std::size_t i = 0; i < reasons.size() && i < kMostReasonRows; ++i) {
        const ReasonCount& reason = reasons[i];
        cumulative += reason.count;
        page << Row(NumberCell(std::to_string(i + 1)) + Cell(reason.reason) + Cell(NumbersText(reason.numbers)) +
                    NumberCell(CountText(reason.count)) + NumberCell(ShareText(reason.count, failures)) +
                    NumberCell(ShareText(cumulative, failures)));
    }
    if (reasons.size() > kMostReasonRows) {
        const std::size_t rest = failures - cumulative;
        page << Row(Cell("") + Cell("Остальные причины: " + CountText(reasons.size() - kMostReasonRows)) + Cell("") +
                    NumberCell(CountText(rest)) + NumberCell(ShareText(rest, failures)) +
                    NumberCell(ShareText(failures, failures)));
    }
    page.TableEnd();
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
                  CountText(figures.reasons.size()) + ".");
    ReasonTable(page, figures.reasons, figures.failures);
    page.Note("Отказов: " + CountText(figures.failures) +
              " — первый отказ каждого УОО и каждый отказ записей без прогона. Причина — столбец «Причина», "
              "без неё — текст ошибки, без него — «причина не записана»; причина, в которой не названо "
              "устройство (УОО, УПО, программатор, сетевой контроллер, порт), показана после названия действия. "
              "Тексты, которые различаются только числами, — одна причина: числа в ней заменены на «…», "
              "а сами они — в столбце «Числа в тексте». Запись самой проверки всех тестов не считается: "
              "её отказ уже учтён отказом теста.");
    if (figures.laterFailures == 0)
        return;
    page.Heading("h3", "Отказы после первого отказа того же УОО");
    ReasonTable(page, figures.laterReasons, figures.laterFailures);
    page.Note("Отказов: " + CountText(figures.laterFailures) +
              ". Это отказы УОО, у которого уже был отказ в том же прогоне; они часто следуют из первого "
              "(УОО без питания не проходит и тесты после), поэтому в графике выше не учтены.");
}

void Hours(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "Отказы по часам суток");
    page << "<figure>" << HourChart(figures.failuresByHour) << "</figure>\n";
    page.Note("Час — по времени начала действия; отказы те же, что в графике причин: первый отказ каждого УОО "
              "и отказы записей без прогона.");
}

// The units of each month: a period of more days than a month has is shown by months,
// so the table and the chart stay short however long the journal is.
std::vector<DayYield> ByMonth(const std::vector<DayYield>& days)
{
    std::vector<DayYield> months;
    for (const DayYield& day : days) {
        const std::string month = day.date.substr(0, 7);
        if (months.empty() || months.back().date != month)
            months.push_back({month, 0, 0});
        months.back().units += day.units;
        months.back().firstPass += day.firstPass;
    }
    return months;
}

std::string MonthText(const std::string& isoMonth)
{
    return isoMonth.size() == 7 ? isoMonth.substr(5, 2) + "." + isoMonth.substr(0, 4) : isoMonth;
}

void Days(Page& page, const ReportFigures& figures)
{
    const bool byMonth = figures.days.size() > kMostDays;
    page.Heading("h2", byMonth ? "Выход годных с первого раза по месяцам" : "Выход годных с первого раза по дням");
    if (figures.days.empty()) {
        page.Note("УОО нет.");
        return;
    }
    const std::vector<DayYield> periods = byMonth ? ByMonth(figures.days) : figures.days;
    page << "<figure>" << DayYieldChart(periods, byMonth) << "</figure>\n";
    page.TableHead({byMonth ? "Месяц" : "Дата", "#УОО", "#С первого раза", "#Выход годных с первого раза"});
    for (const DayYield& day : periods)
        page << Row(Cell(byMonth ? MonthText(day.date) : DateText(day.date)) + NumberCell(CountText(day.units)) +
                    NumberCell(CountText(day.firstPass)) + NumberCell(ShareText(day.firstPass, day.units)));
    page.TableEnd();
    page.Note(byMonth ? "Каждый УОО учтён в месяце своей первой записи. Дней с УОО больше " + CountText(kMostDays) +
                            ", поэтому по месяцам."
                      : std::string("Каждый УОО учтён в дне своей первой записи."));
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
    page.Note("Файл — по имени, без папки: один и тот же файл из разных папок — одна строка. "
              "Выполнено — прошивка записана (и когда копия EEPROM при этом не сохранена).");
}

void UnitRow(Page& page, const JournalRow& row)
{
    const bool failed = OutcomeOf(row.verdict) == RowOutcome::Failed;
    page << Row(Cell(DateText(row.date)) + Cell(row.time) + Cell(row.caption.empty() ? row.action : row.caption) +
                Cell(row.verdict) + NumberCell(row.seconds ? SecondsText(*row.seconds) : "—") +
                Cell(failed ? FailureReason(row) : row.error));
}

void FailedUnits(Page& page, const std::vector<JournalRow>& rows, const ReportFigures& figures)
{
    page.Heading("h2", "УОО с отказами");
    std::vector<const TestedUnit*> failed;
    for (const TestedUnit& unit : figures.units)
        if (unit.result != UnitResult::FirstPass)
            failed.push_back(&unit);
    if (failed.empty()) {
        page.Note("Таких нет.");
        return;
    }
    // The latest first, and only so many: the page of a year stays a page to read.
    const std::size_t shown = std::min(failed.size(), kMostFailedUnits);
    if (shown < failed.size())
        page.Note("Показаны последние " + CountText(shown) + " из " + CountText(failed.size()) + "; не показаны " +
                  CountText(failed.size() - shown) + " более ранних (все они учтены в цифрах выше).");
    else
        page.Note("Последние — первыми.");
    for (std::size_t k = 0; k < shown; ++k) {
        const TestedUnit& unit = *failed[failed.size() - 1 - k];
        page << "<div class=\"unit\">";
        page.Heading("h3", "Прогон " + unit.id);
        page << "<p>Станция: " << Escaped(StationName(unit.station)) << ". Номер УОО: "
             << Escaped(unit.unitNumber.empty() ? "не введён" : unit.unitNumber) << ". Итог: "
             << Escaped(ResultText(unit.result) + (unit.eepromCopyLost ? ", копия EEPROM не сохранена" : ""))
             << ".</p>\n";
        page.TableHead({"Дата", "Время", "Действие", "Итог", "#Длительность, с", "Ошибка или причина"});
        const std::size_t count = unit.rows.size();
        for (std::size_t r = 0; r < count; ++r) {
            if (count > kMostUnitRows && r == kFirstUnitRows) {
                // A unit left running for hours: its start and its end.
                const std::size_t left = count - kMostUnitRows;
                page << "<tr><td colspan=\"6\" class=\"note\">" << Escaped("… ещё записей: " + CountText(left) + " …")
                     << "</td></tr>\n";
                r += left - 1;
                continue;
            }
            UnitRow(page, rows[unit.rows[r]]);
        }
        page.TableEnd();
        page << "</div>\n";
    }
}

std::string LinesText(const SkippedLines& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.First().size(); ++i)
        text += (i ? ", " : "") + std::to_string(lines.First()[i]);
    if (lines.size() > lines.First().size())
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
    page.TableHead({"Файл", "#Прочитано строк", "#Повторы, не учтены", "#Пропущено строк", "Почему пропущены",
                    "Строки файла"});
    for (const JournalFile& file : journal.files) {
        std::string why;
        if (!file.problem.empty())
            why = "файл не прочитан: " + file.problem;
        for (std::size_t r = 0; r < kSkipReasons; ++r)
            if (file.skipped[r])
                why += (why.empty() ? "" : "; ") + std::string(SkipReasonText(static_cast<SkipReason>(r))) +
                       (static_cast<SkipReason>(r) == SkipReason::NotAJournal ? "" : ": " + CountText(file.skipped[r]));
        for (const auto& [of, count] : file.duplicatesOf)
            why += (why.empty() ? "" : "; ") + std::string("повторы записей файла ") + Quoted(of) + ": " +
                   CountText(count);
        page << Row("<td class=\"file\">" + Escaped(file.name) + "</td>" + NumberCell(CountText(file.rowsRead)) +
                    NumberCell(CountText(file.duplicates)) + NumberCell(CountText(file.SkippedRows())) + Cell(why) +
                    Cell(LinesText(file.skippedLines)));
    }
    page.TableEnd();
    page.Note("Строка пропускается, когда в ней не столько полей, сколько столбцов в заголовке, когда кавычка в ней "
              "не закрыта, когда дата или время в ней не читаются, когда в ней нет действия или итог не из журнала, "
              "когда она длиннее 64 КБ; файл — когда его первая строка не заголовок журнала (дальше он не "
              "читается). Строки считаются по файлу, с заголовком как первой. Повтор — запись, которая уже "
              "учтена из этого или другого файла (тот же прогон, действие, дата и время); из двух файлов с "
              "одними записями учитывается больший, из равных — с более коротким именем (копия файла называется "
              "длиннее). Фильтр дат к пропущенным строкам и повторам не применяется.");
}

}  // namespace

std::string ReportPage(const Journal& journal, const std::vector<JournalRow>& rows, const ReportFigures& figures,
                       const ReportContext& context)
{
    Page page;
    page.Html().reserve(256 * 1024);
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
