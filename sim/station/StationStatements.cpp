/*
 * Parses the scenario's two statements about the station itself and stores the results in
 * reading.scenario.station. Each reader takes its words from the line in order, checks their shape
 * and range, has the line confirm that nothing follows, and asks last whether an earlier line
 * already made the statement. The value is stored after all of these checks. Nothing rechecks a
 * value after a call to Fail, so both readers depend on Fail not returning.
 */
#include "StationStatements.h"

#include "platform/Clock.h"

#include <ctime>
#include <string>

namespace {

constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2099;
constexpr std::size_t kLongestName = 63;

// "2026-12-15" or "08:00:00": numbers of fixed widths between separators; false when the
// text has another shape.
bool ReadFields(std::string_view text, char separator, const int (&widths)[3], int (&values)[3])
{
    // One position runs through all three fields, so each field starts exactly where the one
    // before it stopped.
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != separator)
                return false;
            ++at;
        }
        int value = 0;
        for (int k = 0; k < widths[i]; ++k, ++at) {
            if (at >= text.size() || text[at] < '0' || text[at] > '9')
                return false;
            value = value * 10 + (text[at] - '0');
        }
        values[i] = value;
    }
    // Text left over after the third field is refused too: "08:00:001" fills all widths but ends
    // one character late.
    return at == text.size();
}

int DaysInMonth(int year, int month)
{
    // The month indexes this table, so callers must have checked that it is 1 to 12.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsNameCharacter(char c)
{
    // Plain ASCII ranges keep the answer independent of the locale, and bytes of UTF-8 letters
    // fall outside them.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

void ReadCalendarStatement(ScenarioLine& line, ScenarioReading& reading)
{
    const std::string dateWhat = "дата ГГГГ-ММ-ДД, например 2026-12-15";
    const std::string_view dateText = line.Take("calendar", dateWhat);
    int date[3] = {};
    // The order of the tests matters: the month's range is settled before DaysInMonth uses it as
    // an index.
    if (!ReadFields(dateText, '-', {4, 2, 2}, date) || date[0] < kFirstYear || date[0] > kLastYear || date[1] < 1 ||
        date[1] > 12 || date[2] < 1 || date[2] > DaysInMonth(date[0], date[1]))
        line.Fail("после \"calendar\" ожидается " + dateWhat + ", год от " + std::to_string(kFirstYear) + " до " +
                  std::to_string(kLastYear) + ", а не " + Quote(dateText));
    const std::string timeWhat = "время ЧЧ:ММ:СС, например 08:00:00";
    const std::string after(dateText);
    const std::string_view timeText = line.Take(after, timeWhat);
    int time[3] = {};
    if (!ReadFields(timeText, ':', {2, 2, 2}, time) || time[0] > 23 || time[1] > 59 || time[2] > 59)
        line.Fail("после " + Quote(after) + " ожидается " + timeWhat + ", а не " + Quote(timeText));
    line.ExpectEnd();

    // The station's local time, as its records show it.
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 2026-12-15 becomes 126, 11 and 15.
    tm.tm_year = date[0] - 1900;
    tm.tm_mon = date[1] - 1;
    tm.tm_mday = date[2];
    tm.tm_hour = time[0];
    tm.tm_min = time[1];
    tm.tm_sec = time[2];
    // A negative value leaves it to mktime to find out whether summer time is in force on that
    // date.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    // mktime shifts a nonexistent local time instead of refusing it: a skipped 02:30 may come back
    // as 03:30, which the comparison of the fields shows.
    const std::tm back = LocalCalendar(static_cast<std::int64_t>(seconds));
    // A time the clocks skip when summer time begins reads back as another time.
    if (seconds == static_cast<std::time_t>(-1) || back.tm_hour != time[0] || back.tm_min != time[1] ||
        back.tm_mday != date[2])
        line.Fail("времени " + std::string(dateText) + " " + std::string(timeText) +
                  " нет в часовом поясе станции (переход на летнее время)");

    if (const auto before = reading.SaidBefore("calendar", line.Number()))
        line.Fail("календарь станции уже задан в строке " + std::to_string(*before));
    reading.scenario.station.calendarStart = static_cast<std::int64_t>(seconds);
}

void ReadStationStatement(ScenarioLine& line, ScenarioReading& reading)
{
    const std::string what = "имя станции: латинские буквы, цифры, \".\", \"_\" и \"-\", не длиннее " +
                             std::to_string(kLongestName) + " знаков";
    const std::string_view name = line.Take("station", what);
    // The length is counted in bytes, which equals characters for the names that pass, since the
    // loop below admits ASCII only.
    bool good = !name.empty() && name.size() <= kLongestName;
    for (const char c : name)
        good = good && IsNameCharacter(c);
    if (!good)
        line.Fail("после \"station\" ожидается " + what + ", а не " + Quote(name));
    line.ExpectEnd();
    if (const auto before = reading.SaidBefore("station", line.Number()))
        line.Fail("имя станции уже задано в строке " + std::to_string(*before));
    reading.scenario.station.name = std::string(name);
}
