// The page: well-formed XML (and so the HTML5 of void elements closed), every text of
// the journal escaped, the charts inline and no wider than A4's printable width.
#include "report/HtmlReport.h"
#include "report/HtmlText.h"
#include "report/NumberText.h"
#include "report/Report.h"
#include "report/SvgCharts.h"
#include "tests/report/ReportFixture.h"

#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>

namespace {

// What a parse of the page found.
struct Parsed {
    QString error;
    QStringList elements;
    QString text;  // every text of the page, unescaped, one piece a line
    QStringList svgWidths;
    QString htmlLang;
    QString metaCharset;
    QString doctype;
};

Parsed Parse(const std::string& page)
{
    Parsed parsed;
    QXmlStreamReader xml(QByteArray::fromStdString(page));
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD: parsed.doctype = xml.text().toString(); break;
        case QXmlStreamReader::StartElement: {
            const QString name = xml.name().toString();
            parsed.elements << name;
            if (name == u"html")
                parsed.htmlLang = xml.attributes().value(QStringLiteral("lang")).toString();
            if (name == u"meta")
                parsed.metaCharset = xml.attributes().value(QStringLiteral("charset")).toString();
            if (name == u"svg")
                parsed.svgWidths << xml.attributes().value(QStringLiteral("width")).toString();
            break;
        }
        case QXmlStreamReader::Characters: parsed.text += xml.text().toString() + u'\n'; break;
        default: break;
        }
    }
    if (xml.hasError())
        parsed.error = xml.errorString() + QStringLiteral(" at line %1").arg(xml.lineNumber());
    return parsed;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string FixturePage()
{
    return MakeReport({FixtureFolder(), {}, "15.12.2026 16:40"});
}

TEST(ReportPage, IsWellFormedHtml5InRussian)
{
    const std::string page = FixturePage();
    const Parsed parsed = Parse(page);
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"ru\">"));
    EXPECT_EQ(parsed.doctype, "<!DOCTYPE html>");
    EXPECT_EQ(parsed.htmlLang, "ru");
    EXPECT_EQ(parsed.metaCharset, "utf-8");
    EXPECT_TRUE(parsed.elements.contains(u"title"));
    // Nothing comes from elsewhere when the page is viewed.
    EXPECT_FALSE(parsed.elements.contains(u"script"));
    EXPECT_FALSE(parsed.elements.contains(u"link"));
    EXPECT_FALSE(parsed.elements.contains(u"img"));
    // The one address on the page is the charts' namespace, which names, not fetches.
    EXPECT_EQ(Count(page, "http"), Count(page, "xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_EQ(page.find("url("), std::string::npos);
    EXPECT_EQ(page.find("@import"), std::string::npos);
}

TEST(ReportPage, JournalTextIsEscapedAndReadsBackAsItWas)
{
    const std::string page = FixturePage();
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&amp;y&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("Напряжение &quot;12 В&quot; вне допуска"), std::string::npos);
    // A reason's line break is a <br/> in the tables.
    EXPECT_NE(page.find("Нет связи; повтор<br/>не помог"), std::string::npos);
    const Parsed parsed = Parse(page);
    EXPECT_TRUE(parsed.text.contains(QStringLiteral("<script>alert('x&y')</script>")));
}

TEST(ReportPage, ShowsTheFiguresAndTheSkippedRows)
{
    const std::string page = FixturePage();
    const QString text = Parse(page).text;
    // The totals row: 42 records, 7 units, 3 / 1 / 3, 42,9 %.
    EXPECT_NE(page.find("<tr class=\"total\"><td>Всего</td><td class=\"n\">42</td><td class=\"n\">7</td>"
                        "<td class=\"n\">3</td><td class=\"n\">1</td><td class=\"n\">3</td><td class=\"n\">42,9\u00A0%</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>ST2</td><td class=\"n\">22</td><td class=\"n\">4</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>не указана</td><td class=\"n\">4</td><td class=\"n\">0</td>"), std::string::npos);
    EXPECT_NE(page.find("Пропущено строк: 7"), std::string::npos);
    // A file that is no journal: passed over at its first line, and named.
    EXPECT_NE(page.find("<td class=\"file\">notes.csv</td><td class=\"n\">0</td><td class=\"n\">0</td>"
                        "<td class=\"n\">1</td><td>первая строка — не заголовок журнала, файл пропущен</td><td>1</td>"),
              std::string::npos);
    EXPECT_NE(page.find("файл пропущен: «notes.csv»."), std::string::npos);
    EXPECT_NE(page.find("неверная дата или время: 2"), std::string::npos);
    EXPECT_NE(page.find("<td>9, 10, 15, 19, 21</td>"), std::string::npos);
    // Failed units only, each under its run.
    for (const char* run : {"ST1-20261201-100000-2", "ST1-20261202-090000-3", "ST2-20261201-110000-1",
                            "ST2-20261202-140000-2"})
        EXPECT_NE(page.find(std::string("Прогон ") + run), std::string::npos) << run;
    for (const char* run : {"ST1-20261201-090000-1", "ST2-20261202-150000-3", "ST2-20261203-080000-4"})
        EXPECT_EQ(page.find(std::string("Прогон ") + run), std::string::npos) << run;
    EXPECT_TRUE(text.contains(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")));
    EXPECT_TRUE(text.contains(QStringLiteral("15.12.2026 16:40")));
}

TEST(ReportPage, ChartsAreInlineSvgNoWiderThanTheA4PrintableWidth)
{
    const std::string page = FixturePage();
    const Parsed parsed = Parse(page);
    // Reasons, hours, days, and a histogram and a chart of daily medians of each measured value.
    const ReportFigures figures = ComputeFigures(ReadJournalFolder(FixtureFolder()).rows);
    ASSERT_FALSE(figures.measurements.empty());
    ASSERT_EQ(parsed.svgWidths.size(), 3 + 2 * figures.measurements.size());
    for (const QString& width : parsed.svgWidths)
        EXPECT_LE(width.toInt(), 680);
    EXPECT_NE(page.find("@page { size: A4; margin: 15mm }"), std::string::npos);
    EXPECT_NE(page.find("svg { display: block; max-width: 100%"), std::string::npos);
    EXPECT_NE(page.find("table { border-collapse: collapse; width: 100%; margin: 6pt 0; page-break-inside: avoid"),
              std::string::npos);
    EXPECT_NE(page.find("figure { margin: 6pt 0; page-break-inside: avoid"), std::string::npos);
}

TEST(ReportPage, ThePeriodIsNamedAndAnEmptyOneStillMakesAPage)
{
    const std::string page = MakeReport({FixtureFolder(), {"2027-01-01", "2027-01-31"}, "x"});
    EXPECT_TRUE(Parse(page).error.isEmpty());
    EXPECT_NE(page.find("с 01.01.2027 по 31.01.2027 включительно"), std::string::npos);
    EXPECT_NE(page.find("Отказов нет."), std::string::npos);
}

// A file the report could not read at all is said in the headline, beside the figures it
// is missing from, not only in the table of files at the end.
TEST(ReportPage, AFileThatCouldNotBeReadIsSaidAtTheTop)
{
    Journal journal;
    JournalFile unread;
    unread.name = "2026-12-ST3.csv";
    unread.problem = "Отказано в доступе.";
    journal.files.push_back(unread);
    const ReportFigures figures = ComputeFigures(journal.rows);
    const std::string page = ReportPage(journal, journal.rows, figures, {"папка", {}, "x"});
    const std::size_t said = page.find("Файлы журнала не прочитаны, их записей в отчёте нет: «2026-12-ST3.csv» — "
                                       "Отказано в доступе.");
    ASSERT_NE(said, std::string::npos);
    EXPECT_LT(said, page.find("Файлы журнала</h2>"));
}

// Broken UTF-8, control characters and noncharacters from a file would break the
// document; they show as U+FFFD.
TEST(ReportPage, BytesThatAreNoCharactersShowAsReplacementCharacters)
{
    Journal journal;
    const std::string header = "Дата;Время;Действие;Название;Итог;Ошибка;Длительность (с);Файл прошивки;"
                               "SHA-256 прошивки;Копия EEPROM;Прогон;Причина\r\n";
    ReadJournalText(header + "2026-12-10;10:00:00;ActTSound;З\x01вук;Ошибка;\xFF\xC0\xAF;1.0;;;;U\x7F;"
                             "a\xEF\xBF\xBE" "b\xED\xA0\x80" "c\x1B\r\n",
                    "2026-12-B.csv", journal);
    ASSERT_EQ(journal.rows.size(), 1u);
    const ReportFigures figures = ComputeFigures(journal.rows);
    const std::string page = ReportPage(journal, journal.rows, figures, {"<папка & \"журнал\">", {}, "x"});
    const Parsed parsed = Parse(page);
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    EXPECT_TRUE(parsed.text.contains(QStringLiteral("a\uFFFDb\uFFFD\uFFFD\uFFFDc\uFFFD")));
    EXPECT_TRUE(parsed.text.contains(QStringLiteral("<папка & \"журнал\">")));
}

TEST(HtmlText, EscapesTheFiveCharactersAndLineBreaksAsAsked)
{
    EXPECT_EQ(Escaped("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    EXPECT_EQ(Escaped("x\r\ny"), "x\r\ny");
    EXPECT_EQ(EscapedLines("x\r\ny\nz\rw"), "x<br/>y<br/>z<br/>w");
    EXPECT_EQ(EscapedOneLine("x\r\ny"), "x y");
    EXPECT_EQ(Escaped("Ключ\tзначение"), "Ключ\tзначение");
}

struct NumberCase {
    std::string text;
    std::string expected;
};

TEST(NumberText, RussianFiguresWhateverTheLocale)
{
    // The records' tests generate this locale (scripts/deps); where it is missing the C
    // locale stays, and the figures must read the same either way.
    const char* previous = std::setlocale(LC_ALL, "ru_RU.UTF-8");
    const NumberCase cases[] = {
        {CountText(7), "7"},
        {CountText(1234), "1234"},
        {CountText(12345), "12\u00A0345"},
        {CountText(1234567), "1\u00A0234\u00A0567"},
        {PercentText(0.875), "87,5\u00A0%"},
        {PercentText(3.0 / 7), "42,9\u00A0%"},
        {PercentText(1), "100,0\u00A0%"},
        {PercentText(0), "0,0\u00A0%"},
        {SecondsText(2.45), "2,5"},
        {SecondsText(12345.67), "12\u00A0345,7"},
        {DateText("2026-12-05"), "05.12.2026"},
        {DayMonthText("2026-12-05"), "05.12"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(c.text, c.expected);
    if (previous)
        std::setlocale(LC_ALL, "C");
}

// The SVG elements of a chart: the count labels, the cumulative line's points, the axis
// titles.
struct ChartParts {
    struct Label {
        double x, y;
        QString text;
    };
    std::vector<Label> counts;
    std::vector<std::pair<double, double>> line;
    int axisTitles = 0;
};

ChartParts PartsOf(const std::string& svg)
{
    ChartParts parts;
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"text" && a.value(QStringLiteral("class")) == u"count") {
            const double x = a.value(QStringLiteral("x")).toDouble(), y = a.value(QStringLiteral("y")).toDouble();
            parts.counts.push_back({x, y, xml.readElementText()});
        } else if (xml.name() == u"text" && a.value(QStringLiteral("class")) == u"axis-title") {
            ++parts.axisTitles;
        } else if (xml.name() == u"polyline") {
            for (const QString& point : a.value(QStringLiteral("points")).toString().split(u' ')) {
                const QStringList xy = point.split(u',');
                parts.line.emplace_back(xy[0].toDouble(), xy[1].toDouble());
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return parts;
}

// Whether the polyline passes through the box [left, right] x [top, bottom].
bool Crosses(const std::vector<std::pair<double, double>>& line, double left, double right, double top, double bottom)
{
    for (std::size_t i = 1; i < line.size(); ++i) {
        auto [x0, y0] = line[i - 1];
        auto [x1, y1] = line[i];
        // The segment's part over the box's width, by its ends' y.
        const double from = std::max(left, x0), to = std::min(right, x1);
        if (from > to)
            continue;
        const auto yAt = [&](double x) { return x1 == x0 ? y0 : y0 + (y1 - y0) * (x - x0) / (x1 - x0); };
        const double high = std::min(yAt(from), yAt(to)), low = std::max(yAt(from), yAt(to));
        if (high <= bottom && low >= top)
            return true;
    }
    return false;
}

// However the failures fall, the cumulative line crosses no bar's count, and each axis of
// each chart has its title.
// A day's first-pass yield reads the same over its bar as in the tables: 8 of 11 is
// "72,7 %" in both, never "73 %" in the chart.
TEST(ReportCharts, TheYieldOverABarIsRoundedAsTheTablesRoundIt)
{
    const std::string svg = DayYieldChart({{"2026-12-14", 11, 8}, {"2026-12-15", 3, 3}});
    EXPECT_NE(svg.find(">" + PercentText(8.0 / 11) + "<"), std::string::npos) << svg;
    EXPECT_EQ(PercentText(8.0 / 11), "72,7\u00A0%");
    EXPECT_EQ(svg.find(">73\u00A0%<"), std::string::npos);
}

TEST(ReportCharts, TheCumulativeLineCrossesNoCountAndEveryAxisHasATitle)
{
    const auto reasons = [](std::vector<std::size_t> counts) {
        std::vector<ReasonCount> list;
        for (std::size_t i = 0; i < counts.size(); ++i)
            list.push_back({"причина " + std::to_string(i), counts[i], {}});
        return list;
    };
    const struct {
        const char* name;
        std::vector<ReasonCount> reasons;
        std::size_t failures;
    } cases[] = {
        {"one reason", reasons({7}), 7},
        {"two equal", reasons({1, 1}), 2},
        {"fifteen equal", reasons(std::vector<std::size_t>(15, 1)), 15},
        {"fifteen of thousands", reasons(std::vector<std::size_t>(15, 1000)), 15000},
        {"one large, many small", reasons({500, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), 518},
        {"a long tail beyond the bars", reasons(std::vector<std::size_t>(40, 2)), 80},
        {"steps", reasons({40, 30, 20, 10, 5, 5}), 110},
        {"large numbers", reasons({123456, 98765, 4321}), 226542},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartParts parts = PartsOf(ParetoChart(c.reasons, c.failures, kMostReasonBars));
        EXPECT_EQ(parts.axisTitles, 3);
        EXPECT_EQ(parts.counts.size(), std::min(c.reasons.size(), kMostReasonBars));
        ASSERT_FALSE(parts.line.empty());
        for (const ChartParts::Label& label : parts.counts) {
            // As wide as its characters at a digit's width in DejaVu Sans, as high as the font.
            const double width = 7.0 * static_cast<double>(label.text.size());
            EXPECT_FALSE(Crosses(parts.line, label.x - width / 2, label.x + width / 2, label.y - 11, label.y))
                << label.text.toStdString() << " at " << label.x << ", " << label.y;
            EXPECT_GE(label.y - 11, 0);
        }
    }
    std::array<std::size_t, 24> hours{};
    hours[9] = 4;
    EXPECT_EQ(PartsOf(HourChart(hours)).axisTitles, 2);
    EXPECT_EQ(PartsOf(DayYieldChart({{"2026-12-01", 3, 2}})).axisTitles, 2);
    EXPECT_EQ(PartsOf(DayYieldChart({{"2026-12", 3, 2}}, true)).axisTitles, 2);
}

// A journal of 200 000 records: 20 months of a busy station, failures of every kind, the
// virtual station's temporary folders, a unit left running for hours. Made in memory,
// as the reader would give it.
std::vector<JournalRow> LongJournal()
{
    constexpr std::size_t kRecords = 200'000;
    const char* const tests[] = {"ActTPower", "ActTGeneric", "ActTKeyboard", "ActTIndication", "ActTSound", "ActTTrinket",
                                 "ActLineMsg", "ActTLine", "ActTSensor", "ActTRelay", "ActTNet"};
    std::vector<JournalRow> rows;
    rows.reserve(kRecords);
    std::uint32_t random = 420;
    const auto next = [&] {
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    const auto letters = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += static_cast<char>('a' + next() % 26);
        return text;
    };
    long long second = 0;
    const auto add = [&](const std::string& run, const std::string& action, const std::string& verdict,
                         const std::string& reason) {
        const long long day = second / 86400;
        const int month = static_cast<int>(day / 30), dayOfMonth = static_cast<int>(day % 28) + 1;
        char date[32], time[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + month / 12, month % 12 + 1, dayOfMonth);
        std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", second / 3600 % 24, second / 60 % 60, second % 60);
        JournalRow row;
        row.date = date;
        row.time = time;
        row.hour = static_cast<int>(second / 3600 % 24);
        row.action = action;
        row.caption = "Название " + action;
        row.verdict = verdict;
        row.unitRun = run;
        row.unitNumber = "SN-" + run.substr(run.rfind('-') + 1);
        row.station = "ЦЕХ-1";
        row.reason = reason;
        row.seconds = 2.5;
        if (KindOf(action) == RecordKind::Load) {
            row.firmwareFile = "/tmp/virtual-station-" + letters(6) + "/" + (action == "ActPN420" ? "PN420.hex" : "Probe20.hex");
            row.firmwareSha256 = std::string(64, action == "ActPN420" ? (month % 2 ? 'b' : 'c') : 'a');
        }
        row.file = 0;
        row.line = rows.size() + 2;
        rows.push_back(std::move(row));
        second += 130;
    };
    const auto reason = [&]() -> std::string {
        switch (next() % 6) {
        case 0: return "Зафиксировано " + std::to_string(next() % 40) + " ошибок";
        case 1: return "Потеряно пакетов: " + std::to_string(next() % 100) + " из 100";
        case 2: return "Нет ответа от УОО";
        case 3: return "Не удается найти указанный файл.";
        case 4: return "Напряжение шлейфа " + std::to_string(1 + next() % 4) + " больше максимума";
        default: return "Сообщение УПО: " + letters(8);  // a text of its own every time
        }
    };
    for (int unit = 1; rows.size() < kRecords; ++unit) {
        const std::string run = "ЦЕХ-1-" + std::to_string(unit);
        add(run, "ActProbe20", next() % 200 ? "выполнено" : "выполнено, копия EEPROM не сохранена", "");
        // The last unit left on the stand for hours, its tests repeated, one failed.
        const bool left = rows.size() + 800 > kRecords;
        const int rounds = left ? 80 : 1;
        for (int round = 0; round < rounds; ++round)
            for (const char* test : tests) {
                const bool passed = (left && round == 0) ? test != tests[0] : next() % 25 != 0;
                add(run, test, passed ? "Верно" : "Ошибка", passed ? "" : reason());
                if (!passed && next() % 3)
                    add(run, test, "Верно", "");
            }
        add(run, "ActTAll", "Верно", "");
        add(run, "ActPN420", next() % 50 ? "выполнено" : "не выполнено", "");
    }
    rows.resize(kRecords);
    return rows;
}

// Whatever the journal's size, the page stays under a megabyte and a few printed pages:
// what grows with the journal is cut, and the page says what it left out.
TEST(ReportPage, AJournalOf200000RecordsMakesAPageOfUnderAMegabyteAndAFewPrintedPages)
{
    Journal journal;
    journal.rows = LongJournal();
    journal.files.push_back({"2026-12-ЦЕХ-1.csv", journal.rows.size(), {}, {}, {}, 0, {}});
    const ReportFigures figures = ComputeFigures(journal.rows);
    const std::string page = ReportPage(journal, journal.rows, figures, {"папка", {}, "15.12.2026 16:40"});
    std::printf("200 000 records: %zu units, %zu failed, a page of %zu bytes, %zu table rows\n", figures.units.size(),
                figures.total.units - figures.total.firstPass, page.size(), Count(page, "<tr"));
    EXPECT_LT(page.size(), 1'000'000u);
    const Parsed parsed = Parse(page);
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();

    // The failed units: the latest few, and the number left out said.
    const std::size_t failed = figures.total.units - figures.total.firstPass;
    ASSERT_GT(failed, kMostFailedUnits);
    EXPECT_EQ(Count(page, "<div class=\"unit\">"), kMostFailedUnits);
    EXPECT_NE(page.find("Показаны последние " + CountText(kMostFailedUnits) + " из " + CountText(failed) + "; не показаны " +
                        CountText(failed - kMostFailedUnits) + " более ранних"),
              std::string::npos);
    // The last unit, left running for hours: its first rows and its last, and how many between.
    const TestedUnit& last = figures.units.back();
    ASSERT_GT(last.rows.size(), kMostUnitRows);
    const std::size_t unitAt = page.find("УОО № " + last.unitNumber + "<");
    ASSERT_NE(unitAt, std::string::npos);
    const std::string block = page.substr(unitAt, page.find("</div>", unitAt) - unitAt);
    EXPECT_EQ(Count(block, "<tr>"), kMostUnitRows + 1 + 1);  // the heading, the rows, the gap
    EXPECT_NE(block.find("… ещё записей: " + CountText(last.rows.size() - kMostUnitRows) + " …"), std::string::npos);
    // The reasons: the table is cut, the rest in one row; texts that differ in numbers are one.
    EXPECT_NE(page.find("Остальные причины: "), std::string::npos);
    EXPECT_NE(page.find("Зафиксировано … ошибок"), std::string::npos);
    // Twenty months: by month, not by day.
    EXPECT_NE(page.find("Выход годных с первого раза по месяцам"), std::string::npos);
    // One image, one row, however many temporary folders it was loaded from.
    EXPECT_EQ(figures.firmware.size(), 3u);
    // A few printed pages: a table row takes some 5 mm, an A4 page 267 mm of them.
    EXPECT_LT(Count(page, "<tr"), 250u);
}

}  // namespace
