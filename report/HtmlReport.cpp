/*
 * Turns already computed journal figures into one HTML string: either the full report or the
 * history of a single unit number. A local Page gathers the markup while the section functions
 * append to it one after another, so the order of the calls in the two public functions is the
 * order on the page. PageStart has to come first, and the closing body and html tags last. Plain
 * text is escaped where it enters the markup, while finished cells, rows and charts go in as they
 * are. The figures are only formatted here, and units refer to their records by index into the
 * journal rows passed along with them.
 */
#include "HtmlReport.h"

#include "report/HtmlText.h"
#include "report/NumberText.h"
#include "report/SvgCharts.h"

#include <cmath>

namespace {

// PageStart puts this inside a style element unescaped, so the page needs no separate style sheet.
// The class names are tied to the markup written below (n, hash, file, note, unit, measure, pair,
// run, total): a name changed on one side only silently loses its formatting.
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
    ".unit, .measure { page-break-inside: avoid; break-inside: avoid }\n"
    ".pair { display: flex; gap: 8px }\n"
    ".pair figure { flex: 1 1 0; min-width: 0 }\n"
    "tr.run td { background: #f6f6f6; font-style: italic }\n"
    "@media print { body { max-width: none; padding: 0 } }\n";

// Collects the page in one string. The stream operator takes markup and the named methods take
// plain text, which they escape; passing text the wrong way either breaks the page or shows the
// tags to the reader.
class Page {
public:
    // Appends verbatim, so any value from the journal or the context must go through Escaped, or a
    // helper that calls it, beforehand.
    Page& operator<<(const std::string& markup)
    {
        html_ += markup;
        return *this;
    }
    // Gives write access to the buffer, which lets ReportPage reserve room and both page functions
    // move the result out; after that move the Page is not to be read again.
    std::string& Html() { return html_; }

    // Only the text is escaped. The tag is written as given into both the opening and the closing
    // element, so it has to be a bare element name such as "h2".
    void Heading(const std::string& tag, const std::string& text) { html_ += "<" + tag + ">" + Escaped(text) + "</" + tag + ">\n"; }
    // The whole text is escaped, so a note cannot carry markup: a "<br/>" in it would appear as
    // characters.
    void Note(const std::string& text) { html_ += "<p class=\"note\">" + Escaped(text) + "</p>\n"; }

    // A header row; a name starting with "#" is a number column.
    void TableHead(std::initializer_list<std::string> names)
    {
        // Leaves the table and its tbody open. Rows must follow, then TableEnd; nothing checks
        // that a row has as many cells as there are names here.
        html_ += "<table><thead><tr>";
        for (const std::string& name : names) {
            // The mark itself is cut off before output: "#№" becomes a right-aligned column headed
            // "№".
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
// Shares the class "n" with the number headers, which right-aligns both; in a cell it also forbids
// wrapping.
std::string NumberCell(const std::string& text) { return "<td class=\"n\">" + Escaped(text) + "</td>"; }
// The class lets a long hash break at any character, which keeps it from stretching the table past
// the page width.
std::string HashCell(const std::string& text) { return "<td class=\"hash\">" + Escaped(text) + "</td>"; }
// Expects finished cells, because nothing is escaped here. A null cls gives a plain row; otherwise
// it is a class of the style sheet, such as "total".
std::string Row(const std::string& cells, const char* cls = nullptr)
{
    return std::string(cls ? "<tr class=\"" + std::string(cls) + "\">" : "<tr>") + cells + "</tr>\n";
}

// A dash stands for a share of nothing, which also avoids dividing by zero. With 3 of 4 the ratio
// handed to PercentText is 0.75.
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
    // Reached only by a value that is none of the enumerators. As the switch has no default label,
    // a compiler can warn when a new result is added without its wording.
    return "";
}

// Either bound may be empty, meaning open on that side. Both given read "с … по … включительно",
// one alone gives just its half, and none gives the phrase for all records without "включительно".
std::string PeriodText(const ReportPeriod& period)
{
    if (period.from.empty() && period.to.empty())
        return "все записи журнала";
    std::string text;
    if (!period.from.empty())
        text += "с " + DateText(period.from);
    // The separating space is added only when a start date was written before, so a period with an
    // end date alone does not begin with a blank.
    if (!period.to.empty())
        text += std::string(text.empty() ? "" : " ") + "по " + DateText(period.to);
    return text + " включительно";
}

// "«a.csv», «b.csv»": names the page quotes.
std::string Quoted(const std::string& name)
{
    // Returns plain text, not markup: callers join several names and escape the joined string
    // once. Escaping here as well would show entities such as "&amp;" on the page.
    return "«" + name + "»";
}

void Summary(Page& page, const Journal& journal, const ReportFigures& figures, const ReportContext& context)
{
    page << "<p>Период: " << Escaped(PeriodText(context.period)) << ".<br/>Папка журнала: "
         << Escaped(context.journalFolder) << ".<br/>Составлен: " << Escaped(context.madeAt) << ".</p>\n";
    std::size_t filesRead = 0;
    std::string passedOver;
    for (const JournalFile& file : journal.files) {
        // A file counts as read only when it had no problem and was not passed over. The
        // difference from the number of files therefore covers both kinds of loss.
        filesRead += file.problem.empty() && !file.PassedOver() ? 1 : 0;
        if (file.PassedOver())
            passedOver += (passedOver.empty() ? "" : ", ") + Quoted(file.name);
    }
    // The pointer to the files section appears when lines were skipped or when at least one file
    // was not read, since a file that failed as a whole may add nothing to the skipped lines.
    page << "<p>Записей за период: " << CountText(figures.total.rows) << " (прочитано файлов: " << CountText(filesRead)
         << "). Пропущено строк: " << CountText(journal.SkippedRows())
         << (journal.SkippedRows() || filesRead != journal.files.size() ? " — см. «Файлы журнала»" : "") << ".</p>\n";
    if (!passedOver.empty())
        page << "<p>Не журнал (первая строка — не заголовок журнала), файл пропущен: " << Escaped(passedOver)
             << ".</p>\n";
    // A file that could not be read at all is said up here too: its records are missing
    // from every figure below.
    std::string unread;
    // Names and problems are collected as plain text and escaped together below; the file names
    // come from the folder and may contain "&" or "<".
    for (const JournalFile& file : journal.files)
        if (!file.problem.empty())
            unread += (unread.empty() ? "" : "; ") + Quoted(file.name) + " — " + file.problem;
    if (!unread.empty())
        page << "<p><strong>Файлы журнала не прочитаны, их записей в отчёте нет: " << Escaped(unread)
             << "</strong></p>\n";
    // The paragraph is left out when there are no repeats. Otherwise it gives the total and then
    // the share of each file that has some, as "«a.csv» — 3; «b.csv» — 1".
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
    // One builder for the station rows and the total row, so both keep the same seven columns in
    // the order of the header above. The yield is optional, and a dash is shown where there is
    // none.
    const auto cells = [](const std::string& name, const UnitCounts& c) {
        const std::optional<double> yield = c.FirstPassYield();
        return Cell(name) + NumberCell(CountText(c.rows)) + NumberCell(CountText(c.units)) +
               NumberCell(CountText(c.firstPass)) + NumberCell(CountText(c.retested)) +
               NumberCell(CountText(c.unfinished)) + NumberCell(yield ? PercentText(*yield) : "—");
    };
    for (const StationCounts& station : figures.stations)
        page << Row(cells(StationName(station.station), station.counts));
    // The total comes from the figures and is not added up from the station rows, so this function
    // does not depend on the stations covering everything.
    page << Row(cells("Всего", figures.total), "total");
    page.TableEnd();
    // This text states the counting rules to the reader but enforces none of them. If the way
    // units are counted changes, it has to be rewritten by hand.
    page.Note("УОО считаются по номеру: прогоны УОО (столбец «Прогон», от загрузки тестовой прошивки до "
              "следующей) с одним номером УОО — один УОО, на каких бы станциях и в какие бы дни они ни были; "
              "номера сравниваются как записаны, буква в букву («007» и «7», «ab12» и «AB12» — разные УОО); "
              "прогон без номера — УОО сам по себе. УОО с номером: " + CountText(figures.unitsWithNumber) + " из " +
              CountText(figures.total.units) + " (их прогонов: " + CountText(figures.runsWithNumber) +
              "). УОО учтён целиком в дне и на станции своей первой записи, и в период попадает по этому дню. "
              "Прогон закончен, когда рабочая прошивка загружена, последняя попытка каждого теста — «Верно» и "
              "копия EEPROM УОО сохранена. С первого раза: первый прогон УОО закончен и ни одна попытка ни одного "
              "теста в нём не дала «Ошибка». После повторной проверки: не с первого раза, но закончен первый "
              "прогон или более поздний прогон с тем же номером. Не закончены: остальные.");
    if (figures.rowsWithoutUnit)
        page.Note("Записей без прогона (файлы прежнего вида): " + CountText(figures.rowsWithoutUnit) +
                  "; они учтены в цифрах по тестам, причинам, часам и прошивкам, но не в числе УОО.");
}

// The flag adds the SHA-256 column, and it has to be tested both for the header and for the row:
// six columns with it, five without. `none` is the label for the group whose name is empty, worded
// by the caller to agree with its noun.
void GroupTable(Page& page, const std::string& what, const std::vector<GroupCounts>& groups, bool firmware,
                const std::string& none)
{
    if (firmware)
        page.TableHead({what, "SHA-256", "#УОО", "#С первого раза", "#Выход годных с первого раза", "#Отказов"});
    else
        page.TableHead({what, "#УОО", "#С первого раза", "#Выход годных с первого раза", "#Отказов"});
    for (const GroupCounts& group : groups) {
        const std::optional<double> yield = group.counts.FirstPassYield();
        page << Row(Cell(group.name.empty() ? none : group.name) +
                    (firmware ? HashCell(group.sha256.empty() ? "—" : group.sha256) : std::string()) +
                    NumberCell(CountText(group.counts.units)) + NumberCell(CountText(group.counts.firstPass)) +
                    NumberCell(yield ? PercentText(*yield) : "—") + NumberCell(CountText(group.failures)));
    }
    page.TableEnd();
}

void Breakdowns(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "По операторам, версиям программы и прошивкам");
    // Without units there would be three tables of nothing, so one note replaces them all.
    if (figures.units.empty()) {
        page.Note("УОО нет.");
        return;
    }
    page.Heading("h3", "Операторы");
    GroupTable(page, "Оператор", figures.operators, false, "не указан");
    page.Heading("h3", "Версии программы");
    GroupTable(page, "Версия программы", figures.versions, false, "не указана");
    page.Heading("h3", "Рабочие прошивки");
    GroupTable(page, "Файл прошивки", figures.firmwares, true, "не загружена");
    page.Note("УОО учтён у оператора и версии программы своей первой записи и у рабочей прошивки первой "
              "выполненной загрузки PN420. Отказы — записи его тестов, загрузок и подстроек с отказом (запись "
              "самой проверки всех тестов не считается).");
}

// The `whole` flag of the measurement chooses between no decimal place and one, the same choice
// the value columns make, so that a limit and the values beside it look alike.
std::string LimitText(const Measurement& m)
{
    return m.limit ? "не больше " + DecimalText(*m.limit, m.whole ? 0 : 1) + " " + m.unit : "нет";
}

// The values the tests judge against a limit (`limited`), or each test's duration, which
// none judges: a table of them all, then a histogram and a chart of daily medians each.
void Measurements(Page& page, const ReportFigures& figures, bool limited)
{
    page.Heading("h2", limited ? "Измеренные значения и их пределы" : "Длительность тестов");
    // Pointers into figures.measurements, valid because the figures are not changed while the page
    // is built. The table and the charts below both walk this list, so they show the same
    // measurements in the same order.
    std::vector<const Measurement*> shown;
    // Having a limit is compared with the flag, so each measurement falls into exactly one of the
    // two sections that ReportPage prints.
    for (const Measurement& m : figures.measurements)
        if (m.limit.has_value() == limited)
            shown.push_back(&m);
    if (shown.empty()) {
        page.Note(limited ? "Измеренных значений нет." : "Тестов нет.");
        return;
    }
    // A median of whole values may still lie between two of them. For a whole measurement 3 is
    // written without a decimal place while 2.5 keeps one; a value that is not whole by nature has
    // one place even when it is round.
    const auto value = [](const Measurement& m, std::optional<double> v) {
        return v ? DecimalText(*v, m.whole && *v == std::floor(*v) ? 0 : 1) : std::string("—");
    };
    if (limited)
        page.TableHead({"Значение", "Предел", "#Записей", "#В пределе", "#Медиана", "#95 % не больше",
                        "#Запас до предела", "#Наибольшее"});
    else
        page.TableHead({"Тест", "#Записей", "#Медиана, с", "#95 % не дольше, с", "#Дольше всего, с"});
    for (const Measurement* m : shown) {
        const std::optional<double> p95 = m->Percentile95();
        // Taking the last value as the largest relies on the values being sorted in ascending
        // order. The test for empty comes first because back() on an empty vector is undefined.
        const std::optional<double> largest = m->values.empty() ? std::nullopt : std::optional(m->values.back());
        if (limited) {
            // The limit can be read without a test because the filter above let only measurements
            // with one through. With a limit of 10 and a 95th percentile of 12 the margin is -2,
            // the negative case that the note below explains.
            const std::optional<double> margin = p95 ? std::optional(*m->limit - *p95) : std::nullopt;
            page << Row(Cell(m->title) + Cell(LimitText(*m)) + NumberCell(CountText(m->values.size())) +
                        NumberCell(ShareText(m->WithinLimit(), m->values.size())) + NumberCell(value(*m, m->Median())) +
                        NumberCell(value(*m, p95)) + NumberCell(value(*m, margin)) + NumberCell(value(*m, largest)));
        } else {
            page << Row(Cell(m->title) + NumberCell(CountText(m->values.size())) + NumberCell(value(*m, m->Median())) +
                        NumberCell(value(*m, p95)) + NumberCell(value(*m, largest)));
        }
    }
    page.TableEnd();
    page.Note(limited ? "Предел — тот, по которому тест выносит итог: больше него — «Ошибка»; на графиках он — "
                        "красная штриховая линия. Запас до предела — предел минус значение, которого не превышают "
                        "95 % записей (отрицательный: больше 5 % записей за пределом). Медиана по дням — по дате "
                        "самой записи."
                      : "Длительность тест не оценивает, предела у неё нет; медленный стенд или УОО видны по ней "
                        "раньше отказов. Медиана по дням — по дате самой записи.");
    // Charts come in a second pass, so the table stays whole and the reader can compare all
    // measurements before the details.
    for (const Measurement* m : shown) {
        // Decided for each measurement by its own number of daily medians. One chart may thus be
        // by months while its neighbour is by days, whatever the Days section chooses.
        const bool byMonth = m->dailyMedian.size() > kMostDays;
        page << "<div class=\"measure\">";
        page.Heading("h3", m->title);
        if (m->leftAside)
            page.Note("Не учтено записей: " + CountText(m->leftAside) +
                      " — проверка прервана оператором, послано меньше пакетов.");
        // The chart functions return markup, so it is inserted without escaping, which would turn
        // the drawing into visible text.
        page << "<div class=\"pair\"><figure>" << HistogramChart(*m) << "</figure><figure>" << MedianChart(*m, byMonth)
             << "</figure></div>\n";
        page << "</div>\n";
    }
}

void Actions(Page& page, const ReportFigures& figures)
{
    page.Heading("h2", "Тесты, загрузки и подстройки");
    if (figures.actions.empty()) {
        page.Note("Записей нет.");
        return;
    }
    page.TableHead({"Действие", "Название", "#Выполнений", "#Отказов", "#Доля отказов", "#Медиана, с", "#Дольше всего, с"});
    // The share is taken of the runs of the same action and not of all records, and becomes a dash
    // when there were none. The durations are optional and have their own dash.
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
    // Keeps the cell short: at most eight variants are listed, in the order they are given, and a
    // ninth or later one is represented by the ellipsis. With exactly eight there is no ellipsis.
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
    // Works on a list already sorted by falling count, as nothing is sorted here. Serves both
    // first and later failures, so `failures` must be the total that belongs to this very list.
    page.TableHead({"#№", "Причина", "Числа в тексте (раз)", "#Отказов", "#Доля", "#Накоплено"});
    // Running sum for the last column. With 10 failures and reasons of 5, 3 and 2 the shares are
    // 50, 30 and 20 % and the accumulated ones 50, 80 and 100 %.
    std::size_t cumulative = 0;
    for (std::size_t i = 0; i < reasons.size() && i < kMostReasonRows; ++i) {
        const ReasonCount& reason = reasons[i];
        cumulative += reason.count;
        page << Row(NumberCell(std::to_string(i + 1)) + Cell(reason.reason) + Cell(NumbersText(reason.numbers)) +
                    NumberCell(CountText(reason.count)) + NumberCell(ShareText(reason.count, failures)) +
                    NumberCell(ShareText(cumulative, failures)));
    }
    if (reasons.size() > kMostReasonRows) {
        // What the listed rows leave over: 100 failures with 92 listed give 8. The subtraction is
        // unsigned, so `failures` must not be less than the sum of the counts shown, or the result
        // wraps to a huge number.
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
    // Returns before the part on later failures too: a later failure presupposes a first one, so
    // there is nothing to show there either.
    if (figures.failures == 0) {
        page.Note("Отказов нет.");
        return;
    }
    // The total is passed next to the reasons because the chart draws only the first
    // kMostReasonBars of them, while shares refer to all failures.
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
    // Later failures have a table of their own, and their shares are taken of laterFailures. They
    // never enter the percentages above.
    if (figures.laterFailures == 0)
        return;
    page.Heading("h3", "Отказы после первого отказа того же УОО");
    ReasonTable(page, figures.laterReasons, figures.laterFailures);
    page.Note("Отказов: " + CountText(figures.laterFailures) +
              ". Это отказы УОО, у которого уже был отказ (в том же прогоне или в прежнем прогоне с тем же "
              "номером); они часто следуют из первого (УОО без питания не проходит и тесты после), поэтому в "
              "графике выше не учтены.");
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
        // The first seven characters of an ISO date are its month: "2024-03-15" gives "2024-03".
        const std::string month = day.date.substr(0, 7);
        // Only the last month is compared, so the days must arrive in order; a month met again
        // after another would get a second entry. Days 2024-03-30 with 4 units, 3 of them first
        // pass, and 2024-03-31 with 6 and 5 become one entry of 10 and 8.
        if (months.empty() || months.back().date != month)
            months.push_back({month, 0, 0});
        months.back().units += day.units;
        months.back().firstPass += day.firstPass;
    }
    return months;
}

std::string MonthText(const std::string& isoMonth)
{
    // "2024-03" becomes "03.2024". Text of any other length is returned unchanged, which also
    // keeps substr from throwing on a string shorter than five characters.
    return isoMonth.size() == 7 ? isoMonth.substr(5, 2) + "." + isoMonth.substr(0, 4) : isoMonth;
}

void Days(Page& page, const ReportFigures& figures)
{
    // Counts the days that have an entry, not the calendar span: a long period with few working
    // days is still shown by days.
    const bool byMonth = figures.days.size() > kMostDays;
    page.Heading("h2", byMonth ? "Выход годных с первого раза по месяцам" : "Выход годных с первого раза по дням");
    if (figures.days.empty()) {
        page.Note("УОО нет.");
        return;
    }
    // From here on `date` holds either a full date or only a month, so the chart and the table
    // must both be told which through byMonth.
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
    // An action without a caption is shown by its code alone; otherwise the code follows in
    // brackets, so that loads with similar captions can be told apart.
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
    // Decides the last cell: a failed record shows the reason worked out by FailureReason, any
    // other record its error text as journalled, which may be empty.
    const bool failed = OutcomeOf(row.verdict) == RowOutcome::Failed;
    std::string loaded;
    // Only loads fill the firmware cell. Its parts are joined by "\n", which Cell turns into line
    // breaks, and each part adds the break only if something precedes it, so a missing file name
    // leaves no blank first line.
    if (KindOf(row.action) == RecordKind::Load) {
        loaded = FileNameOfPath(row.firmwareFile);
        if (!row.firmwareSha256.empty())
            loaded += (loaded.empty() ? "" : "\n") + std::string("SHA-256 ") + row.firmwareSha256;  // whole, to compare
        if (!row.eepromBackup.empty())
            loaded += (loaded.empty() ? "" : "\n") + std::string("копия EEPROM: ") + FileNameOfPath(row.eepromBackup);
    }
    // Seven cells, in the order of the header in UnitHistory; kUnitColumns has to change together
    // with them.
    page << Row(Cell(DateText(row.date)) + Cell(row.time) + Cell(row.caption.empty() ? row.action : row.caption) +
                Cell(row.verdict) + NumberCell(row.seconds ? SecondsText(*row.seconds) : "—") + Cell(loaded) +
                Cell(failed ? FailureReason(row) : row.error));
}

// Width of the rows that span the whole table. It must equal the number of names in the
// UnitHistory header and of cells in UnitRow, or those rows end short of the edge or beyond it.
constexpr int kUnitColumns = 7;

// A unit's records in the order of time, each run introduced by where and by whom it
// ran; `cut` keeps a long one to its start and its end.
void UnitHistory(Page& page, const std::vector<JournalRow>& rows, const TestedUnit& unit, bool cut)
{
    // unit.rows holds indices into `rows`, so `rows` must be the very vector the figures were
    // computed from, in the same order.
    page << "<div class=\"unit\">";
    page.Heading("h3", unit.unitNumber.empty() ? "Прогон " + unit.id : "УОО № " + unit.unitNumber);
    page << "<p>Станция первой записи: " << Escaped(StationName(unit.station))
         << ". Номер УОО: " << Escaped(unit.unitNumber.empty() ? "не введён" : unit.unitNumber)
         << ". Прогонов: " << CountText(unit.runs) << ". Итог: "
         << Escaped(ResultText(unit.result) + (unit.eepromCopyLost ? ", копия EEPROM не сохранена" : ""))
         << ".</p>\n";
    page.TableHead({"Дата", "Время", "Действие", "Итог", "#Длительность, с", "Прошивка, копия EEPROM",
                    "Ошибка или причина"});
    const std::size_t count = unit.rows.size();
    // Views the run name inside `rows`, which outlives the loop, so nothing is copied per record.
    // It starts empty, hence records without a run name at the start get no introducing row.
    std::string_view run;
    for (std::size_t r = 0; r < count; ++r) {
        // Acts once, after the first kFirstUnitRows records. Were the limits 10 in all and 4 at
        // the start, a unit of 15 records would leave out 5: records 0 to 3 and 9 to 14 are
        // printed, ten together.
        if (cut && count > kMostUnitRows && r == kFirstUnitRows) {
            // A unit left running for hours: its start and its end.
            const std::size_t left = count - kMostUnitRows;
            page << "<tr><td colspan=\"" << std::to_string(kUnitColumns) << "\" class=\"note\">"
                 << Escaped("… ещё записей: " + CountText(left) + " …") << "</td></tr>\n";
            // One less than the number left out, as the loop adds the last step itself. `left` is
            // at least 1 here because count exceeds kMostUnitRows.
            r += left - 1;
            continue;
        }
        const JournalRow& row = rows[unit.rows[r]];
        // Compared with the last record printed, not the last one skipped: if the run changed
        // within the gap, the first record after it gets the introducing row. Station, operator
        // and version are taken from that record.
        if (row.unitRun != run) {
            run = row.unitRun;
            page << "<tr class=\"run\"><td colspan=\"" << std::to_string(kUnitColumns) << "\">"
                 << Escaped("Прогон " + row.unitRun + " — станция " + StationName(row.station) + ", оператор " +
                            (row.operatorName.empty() ? "не указан" : row.operatorName) + ", версия программы " +
                            (row.programVersion.empty() ? "не указана" : row.programVersion))
                 << "</td></tr>\n";
        }
        UnitRow(page, row);
    }
    page.TableEnd();
    page << "</div>\n";
}

void FailedUnits(Page& page, const std::vector<JournalRow>& rows, const ReportFigures& figures)
{
    page.Heading("h2", "История УОО с отказами");
    std::vector<const TestedUnit*> failed;
    // Both tests are needed: a unit can be unfinished without any failed record, and the failed
    // flag is kept apart from the result.
    for (const TestedUnit& unit : figures.units)
        if (unit.failed || unit.result != UnitResult::FirstPass)
            failed.push_back(&unit);
    if (failed.empty()) {
        page.Note("Таких нет.");
        return;
    }
    // The latest first, and only so many: the page of a year stays a page to read.
    const std::size_t shown = std::min(failed.size(), kMostFailedUnits);
    if (shown < failed.size())
        page.Note("Показаны последние " + CountText(shown) + " из " + CountText(failed.size()) + "; не показаны " +
                  CountText(failed.size() - shown) + " более ранних (все они учтены в цифрах выше). "
                  "Историю любого УОО по номеру даёт «testpn420 --report --unit НОМЕР».");
    else
        page.Note("Последние — первыми.");
    page.Note("УОО, у которых была хоть одна запись с отказом или которые не прошли с первого раза: все записи "
              "их прогонов с тем же номером, на всех станциях и во все дни, по времени.");
    // Walks from the back, which gives the latest first only if the units are stored in order of
    // time. With 5 failed units and 3 shown the indices are 4, 3, 2; `shown` never exceeds the
    // size, so the subtraction cannot wrap.
    for (std::size_t k = 0; k < shown; ++k)
        UnitHistory(page, rows, *failed[failed.size() - 1 - k], true);
}

// First() holds only the leading line numbers while size() counts all of them, so the ellipsis
// tells that more were skipped than are listed: "3, 7, 12, …".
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
        // Each index is cast to a SkipReason, so the enumerators must run without gaps from 0 to
        // kSkipReasons - 1. NotAJournal is printed without a count, because it concerns the file
        // as a whole.
        for (std::size_t r = 0; r < kSkipReasons; ++r)
            if (file.skipped[r])
                why += (why.empty() ? "" : "; ") + std::string(SkipReasonText(static_cast<SkipReason>(r))) +
                       (static_cast<SkipReason>(r) == SkipReason::NotAJournal ? "" : ": " + CountText(file.skipped[r]));
        for (const auto& [of, count] : file.duplicatesOf)
            why += (why.empty() ? "" : "; ") + std::string("повторы записей файла ") + Quoted(of) + ": " +
                   CountText(count);
        // The name's cell is built by hand to get the class that forbids wrapping, so it has to
        // call Escaped itself, which Cell would otherwise do.
        page << Row("<td class=\"file\">" + Escaped(file.name) + "</td>" + NumberCell(CountText(file.rowsRead)) +
                    NumberCell(CountText(file.duplicates)) + NumberCell(CountText(file.SkippedRows())) + Cell(why) +
                    Cell(LinesText(file.skippedLines)));
    }
    page.TableEnd();
    // The 64 КБ named here is written out as text and does not follow kLongestLine if that limit
    // changes.
    page.Note("Строка пропускается, когда в ней не столько полей, сколько столбцов в заголовке, когда кавычка в ней "
              "не закрыта, когда дата или время в ней не читаются, когда в ней нет действия или итог не из журнала, "
              "когда она длиннее 64 КБ; файл — когда его первая строка не заголовок журнала (дальше он не "
              "читается). Строки считаются по файлу, с заголовком как первой. Повтор — запись, которая уже "
              "учтена из этого или другого файла (тот же прогон, действие, дата и время); из двух файлов с "
              "одними записями учитывается больший, из равных — с более коротким именем (копия файла называется "
              "длиннее). Фильтр дат к пропущенным строкам и повторам не применяется.");
}

// Opens html and body and leaves them open; each page function writes the closing tags itself. The
// title is escaped here, so callers pass it plain. The charset line is what makes the Cyrillic
// text readable when the page is opened from disk.
std::string PageStart(const std::string& title)
{
    return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>" + Escaped(title) +
           "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n";
}

}  // namespace

// The number is used only for the titles: no unit is filtered by it, so the figures must already
// have been computed for this number alone. Histories are printed uncut, unlike in the report.
std::string UnitHistoryPage(const Journal& journal, const std::vector<JournalRow>& rows, const ReportFigures& figures,
                            const ReportContext& context, const std::string& unitNumber)
{
    Page page;
    const std::string title = "История УОО № " + unitNumber;
    page << PageStart(title);
    page.Heading("h1", title);
    page << "<p>Все записи прогонов с этим номером УОО, на всех станциях и во все дни, по времени.<br/>Папка "
            "журнала: "
         << Escaped(context.journalFolder) << ".<br/>Составлен: " << Escaped(context.madeAt) << ".</p>\n";
    if (figures.units.empty())
        page.Note("Записей с этим номером УОО в журнале нет.");
    for (const TestedUnit& unit : figures.units)
        UnitHistory(page, rows, unit, false);
    // Printed even when no unit was found, since a skipped line or an unread file may be the
    // reason that the number is missing.
    Files(page, journal);
    page << "</body>\n</html>\n";
    // Html() returns a reference to a member, so without the move the whole page would be copied.
    // The local Page is not used afterwards.
    return std::move(page.Html());
}

std::string ReportPage(const Journal& journal, const std::vector<JournalRow>& rows, const ReportFigures& figures,
                       const ReportContext& context)
{
    Page page;
    // Room reserved up front to save repeated regrowing while the sections append; it is no limit,
    // and a longer page simply grows.
    page.Html().reserve(256 * 1024);
    page << PageStart("Отчёт о проверках");
    page.Heading("h1", "Отчёт о проверках");
    Summary(page, journal, figures, context);
    UnitTotals(page, figures);
    Breakdowns(page, figures);
    Actions(page, figures);
    Measurements(page, figures, true);
    Reasons(page, figures);
    Hours(page, figures);
    Days(page, figures);
    Firmware(page, figures);
    FailedUnits(page, rows, figures);
    // Long however short the journal: a pair of charts for each test.
    Measurements(page, figures, false);
    Files(page, journal);
    page << "</body>\n</html>\n";
    return std::move(page.Html());
}
