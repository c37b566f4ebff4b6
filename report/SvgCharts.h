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

// Bars of the reasons, most frequent first (at most `maxBars` of them, numbered from 1 as
// in the table beside the chart), and the line of their cumulative share of `failures`.
std::string ParetoChart(const std::vector<ReasonCount>& reasons, std::size_t failures, std::size_t maxBars);

// Failures in each hour of the day, 0 to 23.
std::string HourChart(const std::array<std::size_t, 24>& failuresByHour);

// First-pass yield of each day's units.
std::string DayYieldChart(const std::vector<DayYield>& days);
