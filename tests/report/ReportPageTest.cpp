// The page: well-formed XML (and so the HTML5 of void elements closed), every text of
// the journal escaped, the charts inline and no wider than A4's printable width.
#include "report/HtmlReport.h"
#include "report/HtmlText.h"
#include "report/NumberText.h"
#include "report/Report.h"
#include "tests/report/ReportFixture.h"

#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <clocale>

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
    // The totals row: 42 records, 7 units, 3 / 2 / 2, 42,9 %.
    EXPECT_NE(page.find("<tr class=\"total\"><td>Всего</td><td class=\"n\">42</td><td class=\"n\">7</td>"
                        "<td class=\"n\">3</td><td class=\"n\">2</td><td class=\"n\">2</td><td class=\"n\">42,9\u00A0%</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>ST2</td><td class=\"n\">22</td><td class=\"n\">4</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>не указана</td><td class=\"n\">4</td><td class=\"n\">0</td>"), std::string::npos);
    EXPECT_NE(page.find("Пропущено строк: 9"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"file\">notes.csv</td><td class=\"n\">0</td><td class=\"n\">3</td>"), std::string::npos);
    EXPECT_NE(page.find("неверная дата или время: 2"), std::string::npos);
    EXPECT_NE(page.find("<td>9, 10, 15, 19, 21</td>"), std::string::npos);
    // Failed units only, each under its run.
    for (const char* run : {"ST1-20261201-100000-2", "ST1-20261202-090000-3", "ST2-20261201-110000-1", "ST2-20261202-140000-2"})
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
    ASSERT_EQ(parsed.svgWidths.size(), 3);  // reasons, hours, days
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

}  // namespace
