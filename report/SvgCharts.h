#pragma once
// The report's charts, as SVG to put inside the page: no script, no font or style from
// elsewhere. Each is kChartWidth wide at most, which fits the printable width of A4
// with 15 mm margins (180 mm, 680 CSS pixels), and scales down with the page.
#include "report/ReportFigures.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

inline constexpr int kChartWidth = 680;

// Every axis has its title; no label is crossed by a line.

// Bars of the reasons, most frequent first (at most `maxBars` of them, numbered from 1 as
// in the table beside the chart), and the line of their cumulative share of `failures`.
// The count axis runs to `failures`, the share axis to 100 %, so the line never passes
// below a bar's top; a bar's count goes above the bar, or, where the line passes there,
// inside the bar or above the line.
std::string ParetoChart(const std::vector<ReasonCount>& reasons, std::size_t failures, std::size_t maxBars);

// Failures in each hour of the day, 0 to 23.
std::string HourChart(const std::array<std::size_t, 24>& failuresByHour);

// First-pass yield of each day's units, or of each month's ("2026-12" in `date`).
std::string DayYieldChart(const std::vector<DayYield>& days, bool byMonth = false);

// A measured value's two charts are half as wide, to stand side by side.
//
// How a measured value spreads: bars of how many records hold each value (counts by
// whole steps, seconds by a round step), and the limit the test judges it by drawn as
// an upright line where values start to fail.
std::string HistogramChart(const Measurement& measurement);

// The median of the value on each day (or month) of its records, with the limit drawn
// level across: a drift shows before units fail.
std::string MedianChart(const Measurement& measurement, bool byMonth);

// How wide a label of the charts is taken to be, in pixels: its characters at the
// widest a digit of the 11-pixel sans-serif font takes, and a little room.
double LabelWidth(std::size_t characters);
inline constexpr double kLabelHeight = 11;
