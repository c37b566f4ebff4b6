#include "SvgCharts.h"

#include "report/HtmlText.h"
#include "report/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr int kHeight = 260;
constexpr int kTop = 16;
constexpr int kBottom = 36;
constexpr int kLeft = 60;
constexpr const char* kBarColour = "#4a7ab5";
constexpr const char* kLineColour = "#b8322a";
constexpr const char* kGridColour = "#d8d8d8";
constexpr const char* kTextColour = "#333333";

// An SVG coordinate: a point, never the locale's comma; no more than one decimal.
std::string N(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, std::round(value * 10) / 10, std::chars_format::general);
    return std::string(text, result.ptr);
}

// The top of an axis and its step: 1, 2 or 5 times a power of ten (from `smallest`), at
// most five steps.
std::pair<double, double> Scale(double largest, double smallest)
{
    if (largest <= 0)
        return {smallest, smallest};
    const double wanted = largest / 5;
    double step = 1;
    for (double power = smallest;; power *= 10) {
        if (power >= wanted) {
            step = power;
            break;
        }
        if (2 * power >= wanted) {
            step = 2 * power;
            break;
        }
        if (5 * power >= wanted) {
            step = 5 * power;
            break;
        }
    }
    return {std::ceil(largest / step - 1e-9) * step, step};
}

// The same for counts: whole steps.
std::pair<double, double> CountScale(std::size_t largest)
{
    return Scale(static_cast<double>(largest), 1);
}

// Characters of UTF-8 text: its bytes but for the continuation bytes.
std::size_t Characters(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A label's box: x from left to right, y from top to bottom (SVG's y grows downwards).
struct Box {
    double left, right, top, bottom;
};

// A count label centred at x with its baseline at y.
Box LabelBox(double x, double baseline, const std::string& text)
{
    const double width = LabelWidth(Characters(text));
    return {x - width / 2, x + width / 2, baseline - kLabelHeight, baseline + 1};
}

// The cumulative line: its points from left to right.
struct Line {
    std::vector<std::pair<double, double>> points;

    // The y the line takes over [left, right], highest and lowest on the screen (least
    // and greatest y); none where the line does not reach.
    std::optional<std::pair<double, double>> Over(double left, double right) const
    {
        if (points.empty() || right < points.front().first || left > points.back().first)
            return std::nullopt;
        left = std::max(left, points.front().first);
        right = std::min(right, points.back().first);
        const auto yAt = [&](double x) {
            for (std::size_t i = 1; i < points.size(); ++i) {
                const auto [x0, y0] = points[i - 1];
                const auto [x1, y1] = points[i];
                if (x <= x1)
                    return x1 == x0 ? std::min(y0, y1) : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
            }
            return points.back().second;
        };
        double least = std::min(yAt(left), yAt(right)), greatest = std::max(yAt(left), yAt(right));
        for (const auto& [x, y] : points)
            if (x >= left && x <= right) {
                least = std::min(least, y);
                greatest = std::max(greatest, y);
            }
        return std::pair{least, greatest};
    }

    // Whether the line (its stroke and its points' circles, `margin` around) meets the box.
    bool Meets(const Box& box, double margin) const
    {
        const auto span = Over(box.left - margin, box.right + margin);
        return span && span->first - margin <= box.bottom && span->second + margin >= box.top;
    }
};

class Chart {
public:
    Chart(std::string label, int right, int top = kTop, int height = kHeight, int width = kChartWidth)
        : right_(right), top_(top), height_(height), width_(width)
    {
        svg_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width_) + "\" height=\"" +
               std::to_string(height_) + "\" viewBox=\"0 0 " + std::to_string(width_) + " " +
               std::to_string(height_) + "\" role=\"img\" aria-label=\"" + Escaped(label) +
               "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"" + kTextColour + "\">";
    }

    double PlotLeft() const { return kLeft; }
    double PlotWidth() const { return width_ - kLeft - right_; }
    double PlotBottom() const { return height_ - kBottom; }
    double PlotHeight() const { return height_ - kBottom - top_; }
    // The y of a share 0..1 of the plot's height.
    double Y(double share) const { return PlotBottom() - share * PlotHeight(); }

    // Grid lines and their labels on the left, at every step up to `top`.
    void LeftAxis(double top, double step, const std::function<std::string(double)>& label)
    {
        for (double value = 0; value <= top * (1 + 1e-9); value += step) {
            const double y = Y(value / top);
            svg_ += "<line x1=\"" + N(PlotLeft()) + "\" y1=\"" + N(y) + "\" x2=\"" + N(PlotLeft() + PlotWidth()) +
                    "\" y2=\"" + N(y) + "\" stroke=\"" + kGridColour + "\"/>";
            Text(PlotLeft() - 6, y + 4, "end", label(value));
        }
    }

    void Bar(double x, double width, double share, const std::string& title)
    {
        const double y = Y(share);
        svg_ += "<rect x=\"" + N(x) + "\" y=\"" + N(y) + "\" width=\"" + N(width) + "\" height=\"" +
                N(PlotBottom() - y) + "\" fill=\"" + kBarColour + "\"><title>" + EscapedOneLine(title) +
                "</title></rect>";
    }

    void Text(double x, double y, const char* anchor, const std::string& text, const char* extra = "")
    {
        svg_ += "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
                EscapedOneLine(text) + "</text>";
    }

    void Raw(const std::string& markup) { svg_ += markup; }

    // The title of the axis on the left, read upwards beside its labels.
    void LeftTitle(const std::string& title)
    {
        const double x = 14, y = PlotBottom() - PlotHeight() / 2;
        svg_ += "<text class=\"axis-title\" x=\"" + N(x) + "\" y=\"" + N(y) + "\" text-anchor=\"middle\" transform=\"rotate(-90 " +
                N(x) + " " + N(y) + ")\">" + EscapedOneLine(title) + "</text>";
    }
    // The title of the axis on the right, read downwards beside its labels.
    void RightTitle(const std::string& title)
    {
        const double x = width_ - 10, y = PlotBottom() - PlotHeight() / 2;
        svg_ += "<text class=\"axis-title\" x=\"" + N(x) + "\" y=\"" + N(y) + "\" text-anchor=\"middle\" transform=\"rotate(90 " +
                N(x) + " " + N(y) + ")\">" + EscapedOneLine(title) + "</text>";
    }
    // The title of the axis below, under its labels.
    void BottomTitle(const std::string& title)
    {
        svg_ += "<text class=\"axis-title\" x=\"" + N(PlotLeft() + PlotWidth() / 2) + "\" y=\"" + N(PlotBottom() + 32) +
                "\" text-anchor=\"middle\">" + EscapedOneLine(title) + "</text>";
    }

    std::string Finish() { return svg_ + "</svg>"; }

private:
    int right_;
    int top_;
    int height_;
    int width_;
    std::string svg_;
};

// Bars side by side over the plot's width: the left edge and width of bar `i` of `n`.
struct Slots {
    double left, width;
    std::size_t count;
    double widest = 64;  // a few bars stay bars, not blocks
    double Slot() const { return std::min(widest, width / static_cast<double>(count)); }
    double BarLeft(std::size_t i) const { return left + Slot() * (static_cast<double>(i) + 0.15); }
    double BarWidth() const { return Slot() * 0.7; }
    double Middle(std::size_t i) const { return left + Slot() * (static_cast<double>(i) + 0.5); }
};

std::string CountLabel(double value)
{
    return CountText(static_cast<std::size_t>(value));
}

}  // namespace

double LabelWidth(std::size_t characters)
{
    // 0.636 em is a digit of DejaVu Sans, the widest of the common sans-serif fonts.
    return static_cast<double>(characters) * 7.0 + 4;
}

std::string ParetoChart(const std::vector<ReasonCount>& reasons, std::size_t failures, std::size_t maxBars)
{
    // Room above the plot for a label over the line where it reaches 100 %.
    constexpr int kRight = 60;
    constexpr int kParetoTop = 30;
    Chart chart("Причины отказов по числу отказов, с накопленной долей", kRight, kParetoTop);
    const std::size_t bars = std::min(reasons.size(), maxBars);
    // The count axis runs to all the failures, as the share axis to 100 %: a bar is never
    // higher than the line at it.
    const double top = static_cast<double>(std::max<std::size_t>(failures, 1));
    chart.LeftAxis(top, CountScale(std::max<std::size_t>(failures, 1)).second, CountLabel);
    const double right = chart.PlotLeft() + chart.PlotWidth();
    for (int percent = 0; percent <= 100; percent += 25)
        chart.Text(right + 6, chart.Y(percent / 100.0) + 4, "start", std::to_string(percent) + std::string(kNoBreakSpace) + "%");
    chart.LeftTitle("Отказов");
    chart.RightTitle("Накоплено");
    chart.BottomTitle("Номер причины в таблице");
    if (bars == 0 || failures == 0)
        return chart.Finish();

    const Slots slots{chart.PlotLeft(), chart.PlotWidth(), bars};
    Line line;
    std::size_t cumulative = 0;
    for (std::size_t i = 0; i < bars; ++i) {
        cumulative += reasons[i].count;
        line.points.emplace_back(slots.Middle(i), chart.Y(static_cast<double>(cumulative) / top));
    }
    // Half the line's stroke, the points' circles and a pixel to spare.
    constexpr double kClear = 4;
    for (std::size_t i = 0; i < bars; ++i) {
        const ReasonCount& reason = reasons[i];
        const double barTop = chart.Y(static_cast<double>(reason.count) / top);
        chart.Bar(slots.BarLeft(i), slots.BarWidth(), static_cast<double>(reason.count) / top,
                  std::to_string(i + 1) + ". " + reason.reason + ": " + CountText(reason.count));
        const std::string count = CountText(reason.count);
        const double x = slots.Middle(i);
        // Above the bar where the line leaves room; else inside the bar's top, in white,
        // where it fits; else above the line.
        if (!line.Meets(LabelBox(x, barTop - 4, count), kClear)) {
            chart.Text(x, barTop - 4, "middle", count, " class=\"count\"");
        } else if (const Box inside = LabelBox(x, barTop + 3 + kLabelHeight, count);
                   inside.bottom <= chart.PlotBottom() - 2 && inside.right - inside.left <= slots.BarWidth()) {
            chart.Text(x, barTop + 3 + kLabelHeight, "middle", count, " class=\"count\" fill=\"#ffffff\"");
        } else {
            const Box box = LabelBox(x, barTop, count);
            const auto span = line.Over(box.left - kClear, box.right + kClear);
            const double baseline = (span ? span->first : barTop) - kClear - 2;
            chart.Text(x, baseline, "middle", count, " class=\"count\"");
        }
        chart.Text(x, chart.PlotBottom() + 16, "middle", std::to_string(i + 1));
    }
    std::string points;
    for (const auto& [x, y] : line.points) {
        if (!points.empty())
            points += ' ';
        points += N(x);
        points += ',';
        points += N(y);
    }
    chart.Raw("<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kLineColour + "\" stroke-width=\"2\"/>");
    cumulative = 0;
    for (std::size_t i = 0; i < bars; ++i) {
        cumulative += reasons[i].count;
        const double share = static_cast<double>(cumulative) / static_cast<double>(failures);
        chart.Raw("<circle cx=\"" + N(line.points[i].first) + "\" cy=\"" + N(line.points[i].second) + "\" r=\"3\" fill=\"" +
                  kLineColour + "\"><title>" + Escaped("Накоплено: " + PercentText(share)) + "</title></circle>");
    }
    return chart.Finish();
}

std::string HourChart(const std::array<std::size_t, 24>& failuresByHour)
{
    Chart chart("Отказы по часам суток", 16);
    const auto [top, step] = CountScale(*std::max_element(failuresByHour.begin(), failuresByHour.end()));
    chart.LeftAxis(top, step, CountLabel);
    const Slots slots{chart.PlotLeft(), chart.PlotWidth(), failuresByHour.size()};
    for (std::size_t hour = 0; hour < failuresByHour.size(); ++hour) {
        const std::size_t count = failuresByHour[hour];
        if (count > 0) {
            chart.Bar(slots.BarLeft(hour), slots.BarWidth(), static_cast<double>(count) / top,
                      std::to_string(hour) + " ч: " + CountText(count));
            chart.Text(slots.Middle(hour), chart.Y(static_cast<double>(count) / top) - 4, "middle", CountText(count),
                       " class=\"count\"");
        }
        chart.Text(slots.Middle(hour), chart.PlotBottom() + 16, "middle", std::to_string(hour));
    }
    chart.LeftTitle("Отказов");
    chart.BottomTitle("Час суток");
    return chart.Finish();
}

std::string DayYieldChart(const std::vector<DayYield>& days, bool byMonth)
{
    Chart chart(byMonth ? "Выход годных с первого раза по месяцам" : "Выход годных с первого раза по дням", 16);
    chart.LeftAxis(100, 20, [](double percent) {
        return std::to_string(static_cast<int>(percent)) + std::string(kNoBreakSpace) + "%";
    });
    chart.LeftTitle("Выход годных с первого раза");
    chart.BottomTitle(byMonth ? "Месяц первой записи УОО" : "День первой записи УОО");
    if (days.empty())
        return chart.Finish();
    const Slots slots{chart.PlotLeft(), chart.PlotWidth(), days.size()};
    // A label needs about 32 pixels (a month's 7 characters about 44): on a crowded axis
    // only every few get one.
    const double labelWidth = byMonth ? 44 : 32;
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(labelWidth / slots.Slot())));
    for (std::size_t i = 0; i < days.size(); ++i) {
        const DayYield& day = days[i];
        const double yield = day.units ? static_cast<double>(day.firstPass) / static_cast<double>(day.units) : 0;
        const std::string when =
            byMonth ? (day.date.size() == 7 ? day.date.substr(5, 2) + "." + day.date.substr(0, 4) : day.date)
                    : DayMonthText(day.date);
        chart.Bar(slots.BarLeft(i), slots.BarWidth(), yield,
                  (byMonth ? when : DateText(day.date)) + ": " + PercentText(yield) + " (" + CountText(day.firstPass) +
                      " из " + CountText(day.units) + ")");
        // Rounded as the tables round it ("72,7 %"), where a bar is wide enough for it.
        if (slots.Slot() >= 40)
            chart.Text(slots.Middle(i), chart.Y(yield) - 4, "middle", PercentText(yield), " class=\"count\"");
        if (i % every == 0)
            chart.Text(slots.Middle(i), chart.PlotBottom() + 16, "middle", when);
    }
    return chart.Finish();
}

namespace {

// A measurement's two charts stand side by side, each half the printable width.
constexpr int kMeasurementHeight = 190;
constexpr int kMeasurementWidth = kChartWidth / 2 - 4;
constexpr const char* kLimitColour = "#b8322a";

// A value as the measurement's charts label it: counts whole, seconds with a decimal
// where the step needs one.
std::string ValueText(double value, bool whole, double step = 1)
{
    return whole ? CountText(static_cast<std::size_t>(std::llround(value))) : DecimalText(value, step < 1 ? 1 : 0);
}

// The limit drawn across the plot, upright (a histogram) or level (a chart of medians),
// with its value beside it.
void LimitLine(Chart& chart, double x1, double y1, double x2, double y2, const std::string& label, bool upright)
{
    chart.Raw("<line x1=\"" + N(x1) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x2) + "\" y2=\"" + N(y2) +
              "\" stroke=\"" + kLimitColour + "\" stroke-width=\"2\" stroke-dasharray=\"6 3\"/>");
    if (upright)
        chart.Text(x1 + 4, y1 + 11, "start", label, " class=\"limit\" fill=\"#b8322a\"");
    else
        chart.Text(x2 - 2, y1 - 4, "end", label, " class=\"limit\" fill=\"#b8322a\"");
}

}  // namespace

std::string HistogramChart(const Measurement& m)
{
    Chart chart("Распределение: " + m.title, 12, kTop + 8, kMeasurementHeight, kMeasurementWidth);
    chart.LeftTitle("Записей");
    chart.BottomTitle(m.axis);
    if (m.values.empty())
        return chart.Finish();
    const double largest = std::max(m.values.back(), m.limit.value_or(0));
    // Bins: counts by whole steps, their edges falling on the limit's own edge (a count
    // over the limit never shares a bar with one within it); seconds by a round step.
    constexpr double kMostBins = 30;
    double width = 1, first = 0;
    if (m.whole) {
        width = std::max(1.0, std::ceil((largest + 1) / kMostBins));
        if (m.limit) {
            const double edge = *m.limit + 1;
            first = edge - std::ceil(edge / width) * width;
        }
    } else {
        width = Scale(largest / kMostBins * 5, 0.01).second;
        if (width <= 0)
            width = 1;
    }
    const auto bins = static_cast<std::size_t>(std::floor((largest - first) / width)) + 1;
    std::vector<std::size_t> counts(bins, 0);
    for (const double value : m.values)
        ++counts[std::min(bins - 1, static_cast<std::size_t>(std::floor((value - first) / width)))];
    const auto [top, step] = CountScale(*std::max_element(counts.begin(), counts.end()));
    chart.LeftAxis(top, step, CountLabel);
    const double left = chart.PlotLeft(), plotWidth = chart.PlotWidth();
    const auto x = [&](double value) { return left + (value - first) / (static_cast<double>(bins) * width) * plotWidth; };
    const double slot = plotWidth / static_cast<double>(bins);
    for (std::size_t b = 0; b < bins; ++b) {
        const double from = first + static_cast<double>(b) * width;
        const std::string range = m.whole ? (width == 1 ? ValueText(from, true)
                                                        : ValueText(std::max(0.0, from), true) + "–" +
                                                              ValueText(from + width - 1, true))
                                          : ValueText(from, false, width) + "–" + ValueText(from + width, false, width);
        if (counts[b])
            chart.Bar(x(from) + slot * 0.08, slot * 0.84, static_cast<double>(counts[b]) / top,
                      range + ": " + CountText(counts[b]));
    }
    // Labels below: the values at a few edges, never crowded.
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(40 / slot)));
    // Counts one by one are labelled under their bars, anything else at the bins' edges.
    const bool centred = m.whole && width == 1;
    for (std::size_t b = 0; b <= bins; b += every) {
        const double value = first + static_cast<double>(b) * width;
        if (value < 0 || (centred && b == bins))
            continue;
        chart.Text(centred ? x(value) + slot / 2 : x(value), chart.PlotBottom() + 14, "middle",
                   ValueText(value, m.whole, width));
    }
    if (m.limit) {
        // Counts over the limit start at the next whole number: the line stands between.
        const double at = m.whole ? x(*m.limit + 1) : x(*m.limit);
        LimitLine(chart, at, chart.Y(1), at, chart.PlotBottom(), "предел " + ValueText(*m.limit, m.whole), true);
    }
    return chart.Finish();
}

std::string MedianChart(const Measurement& m, bool byMonth)
{
    const auto& medians = byMonth ? m.monthlyMedian : m.dailyMedian;
    Chart chart(std::string(byMonth ? "Медиана по месяцам: " : "Медиана по дням: ") + m.title, 12, kTop + 8,
                kMeasurementHeight, kMeasurementWidth);
    chart.LeftTitle("Медиана");
    chart.BottomTitle(byMonth ? "Месяц записи" : "День записи");
    if (medians.empty())
        return chart.Finish();
    double largest = m.limit.value_or(0);
    for (const auto& [date, median] : medians)
        largest = std::max(largest, median);
    const auto [top, step] = Scale(largest, m.whole ? 1 : 0.1);
    chart.LeftAxis(top, step, [&, step = step](double value) { return ValueText(value, m.whole && step >= 1, step); });
    const Slots slots{chart.PlotLeft(), chart.PlotWidth(), medians.size()};
    const double labelWidth = byMonth ? 44 : 32;
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(labelWidth / slots.Slot())));
    std::string points;
    std::string circles;
    for (std::size_t i = 0; i < medians.size(); ++i) {
        const auto& [date, median] = medians[i];
        const double px = slots.Middle(i), py = chart.Y(median / top);
        if (i)
            points += ' ';
        points += N(px);
        points += ',';
        points += N(py);
        const std::string when = byMonth ? (date.size() == 7 ? date.substr(5, 2) + "." + date.substr(0, 4) : date)
                                         : DayMonthText(date);
        circles += "<circle cx=\"" + N(px) + "\" cy=\"" + N(py) + "\" r=\"3\" fill=\"" + kBarColour + "\"><title>" +
                   Escaped(when + ": " + ValueText(median, false, 0.1)) + "</title></circle>";
        if (i % every == 0)
            chart.Text(px, chart.PlotBottom() + 14, "middle", when);
    }
    if (m.limit)
        LimitLine(chart, chart.PlotLeft(), chart.Y(*m.limit / top), chart.PlotLeft() + chart.PlotWidth(),
                  chart.Y(*m.limit / top), "предел " + ValueText(*m.limit, m.whole), false);
    chart.Raw("<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kBarColour + "\" stroke-width=\"2\"/>" +
              circles);
    return chart.Finish();
}
