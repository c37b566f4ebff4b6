#pragma once
// The units of the report as a table for a spreadsheet or an MES import: one row a unit,
// in the journal's own CSV dialect (UTF-8 with a byte order mark, ";", CR LF, quotes
// where needed, a tab before a text a spreadsheet would change).
#include "report/ReportFigures.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::array<std::string_view, 12> kUnitExportColumns = {
    "УОО",
    "Номер УОО",
    "Станция",
    "Оператор",
    "Первая запись",
    "Последняя запись",
    "Прогонов",
    "Записей",
    "Итог",
    "Действие первого отказа",
    "Тест первого отказа",
    "Причина первого отказа",
};

// What a unit came to, as the export and the page's history name it.
std::string UnitResultWord(UnitResult result);

// The header and a row for each unit of `figures`, by their first record; `rows` are the
// rows the figures were worked out from.
std::string UnitExportCsv(const std::vector<JournalRow>& rows, const ReportFigures& figures);
