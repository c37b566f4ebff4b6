#include "SvgCharts.h"

#include "report/HtmlText.h"
#include "report/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace {

constexpr int kHeight = 260;
constexpr int kTop = 16;
constexpr int kBottom = 36;
constexpr int kLeft = 48;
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

// The top of a count axis and its step: 1, 2 or 5 times a power of ten, at most five steps.
std::pair<double, double> CountScale(std::size_t largest)
{
    if (largest == 0)
        return {1, 1};
    const double wanted = static_cast<double>(largest) / 5;
    double step = 1;
    for (double power = 1;; power *= 10) {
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
    return {std::ceil(static_cast<double>(largest) / step) * step, step};
}

class Chart {
public:
    Chart(std::string label, int right) : right_(right)
    {
        svg_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kChartWidth) + "\" height=\"" +
               std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kChartWidth) + " " +
               std::to_string(kHeight) + "\" role=\"img\" aria-label=\"" + Escaped(label) +
               "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"" + kTextColour + "\">";
    }

    double PlotLeft() const { return kLeft; }
    double PlotWidth() const { return kChartWidth - kLeft - right_; }
    double PlotBottom() const { return kHeight - kBottom; }
    double PlotHeight() const { return kHeight - kBottom - kTop; }
    // The y of a share 0..1 of the plot's height.
    double Y(double share) const { return PlotBottom() - share * PlotHeight(); }

    // Grid lines and their labels on the left.
    void LeftAxis(double top, double step, const std::function<std::string(double)>& label)
    {
        for (double value = 0; value <= top + step / 2; value += step) {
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

    std::string Finish() { return svg_ + "</svg>"; }

private:
    int right_;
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

std::string ParetoChart(const std::vector<ReasonCount>& reasons, std::size_t failures, std::size_t maxBars)
{
    constexpr int kRight = 48;
    Chart chart("Причины отказов по числу отказов, с накопленной долей", kRight);
    const std::size_t bars = std::min(reasons.size(), maxBars);
    const std::size_t largest = bars ? reasons.front().count : 0;
    const auto [top, step] = CountScale(largest);
    chart.LeftAxis(top, step, CountLabel);
    // The right axis: the cumulative share.
    const double right = chart.PlotLeft() + chart.PlotWidth();
    for (int percent = 0; percent <= 100; percent += 25)
        chart.Text(right + 6, chart.Y(percent / 100.0) + 4, "start", std::to_string(percent) + std::string(kNoBreakSpace) + "%");
    if (bars == 0 || failures == 0)
        return chart.Finish();

    const Slots slots{chart.PlotLeft(), chart.PlotWidth(), bars};
    std::string points;
    std::size_t cumulative = 0;
    for (std::size_t i = 0; i < bars; ++i) {
        const ReasonCount& reason = reasons[i];
        chart.Bar(slots.BarLeft(i), slots.BarWidth(), static_cast<double>(reason.count) / top,
                  std::to_string(i + 1) + ". " + reason.reason + ": " + CountText(reason.count));
        chart.Text(slots.Middle(i), chart.Y(static_cast<double>(reason.count) / top) - 4, "middle",
                   CountText(reason.count));
        chart.Text(slots.Middle(i), chart.PlotBottom() + 16, "middle", std::to_string(i + 1));
        cumulative += reason.count;
        const double share = static_cast<double>(cumulative) / static_cast<double>(failures);
        if (i)
            points += ' ';
        points += N(slots.Middle(i));
        points += ',';
        points += N(chart.Y(share));
    }
    chart.Raw("<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kLineColour + "\" stroke-width=\"2\"/>");
    cumulative = 0;
    for (std::size_t i = 0; i < bars; ++i) {
        cumulative += reasons[i].count;
        const double share = static_cast<double>(cumulative) / static_cast<double>(failures);
        chart.Raw("<circle cx=\"" + N(slots.Middle(i)) + "\" cy=\"" + N(chart.Y(share)) + "\" r=\"3\" fill=\"" +
                  kLineColour + "\"><title>" + Escaped("Накоплено: " + PercentText(share)) + "</title></circle>");
    }
    chart.Text(chart.PlotLeft() + chart.PlotWidth() / 2, chart.PlotBottom() + 32, "middle", "Номер причины в таблице");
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
            chart.Text(slots.Middle(hour), chart.Y(static_cast<double>(count) / top) - 4, "middle", CountText(count));
        }
        chart.Text(slots.Middle(hour), chart.PlotBottom() + 16, "middle", std::to_string(hour));
    }
    chart.Text(chart.PlotLeft() + chart.PlotWidth() / 2, chart.PlotBottom() + 32, "middle", "Час суток");
    return chart.Finish();
}

std::string DayYieldChart(const std::vector<DayYield>& days)
{
    Chart chart("Выход годных с первого раза по дням", 16);
    chart.LeftAxis(100, 20, [](double percent) {
        return std::to_string(static_cast<int>(percent)) + std::string(kNoBreakSpace) + "%";
    });
    if (days.empty())
        return chart.Finish();
    const Slots slots{chart.PlotLeft(), chart.PlotWidth(), days.size()};
    // A label needs about 32 pixels: on a crowded axis only every few days get one.
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(32 / slots.Slot())));
    for (std::size_t i = 0; i < days.size(); ++i) {
        const DayYield& day = days[i];
        const double yield = day.units ? static_cast<double>(day.firstPass) / static_cast<double>(day.units) : 0;
        chart.Bar(slots.BarLeft(i), slots.BarWidth(), yield,
                  DateText(day.date) + ": " + PercentText(yield) + " (" + CountText(day.firstPass) + " из " +
                      CountText(day.units) + ")");
        if (slots.Slot() >= 32)
            chart.Text(slots.Middle(i), chart.Y(yield) - 4, "middle", DecimalText(yield * 100, 0) + std::string(kNoBreakSpace) + "%");
        if (i % every == 0)
            chart.Text(slots.Middle(i), chart.PlotBottom() + 16, "middle", DayMonthText(day.date));
    }
    chart.Text(chart.PlotLeft() + chart.PlotWidth() / 2, chart.PlotBottom() + 32, "middle", "День первой записи УОО");
    return chart.Finish();
}
