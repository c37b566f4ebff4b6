/*
 * Turns tested units into CSV text: a byte order mark, a header from kUnitExportColumns, then one
 * row a unit in the order of figures.units. A unit refers to its journal records by index, so
 * `rows` has to be the vector those indexes were made for. Each value goes through JournalCsvField
 * with a flag telling text from a plain moment or count.
 */
#include "UnitExport.h"

#include "station/JournalCsv.h"
#include "station/StationRecords.h"

namespace {

std::string Moment(const JournalRow& row)
{
    return row.date + " " + row.time;
}

}  // namespace

std::string UnitResultWord(UnitResult result)
{
    switch (result) {
    case UnitResult::FirstPass: return "с первого раза";
    case UnitResult::Retested: return "после повторной проверки";
    case UnitResult::Unfinished: return "не закончен";
    }
    // Reached only by a value the cases do not name; the result column then stays empty.
    return "";
}

std::string UnitExportCsv(const std::vector<JournalRow>& rows, const ReportFigures& figures)
{
    std::string text(journal_header::kByteOrderMark);
    for (std::size_t c = 0; c < kUnitExportColumns.size(); ++c) {
        if (c)
            text += ';';
        text += kUnitExportColumns[c];
    }
    text += "\r\n";
    for (const TestedUnit& unit : figures.units) {
        // front() and back() need at least one record in the unit; with exactly one, both moments
        // are the same.
        const JournalRow& first = rows[unit.rows.front()];
        const JournalRow& last = rows[unit.rows.back()];
        // Null for a unit without a failure, which leaves the last three columns empty.
        const JournalRow* failure = unit.firstFailure ? &rows[*unit.firstFailure] : nullptr;
        // The moments and the counts are written as they are, for a spreadsheet to take
        // them for what they are; every other field is a text.
        const std::pair<std::string, bool> fields[] = {
            {unit.id, true},
            {unit.unitNumber, true},
            {unit.station, true},
            {unit.operatorName, true},
            {Moment(first), false},
            {Moment(last), false},
            {std::to_string(unit.runs), false},
            {std::to_string(unit.rows.size()), false},
            {UnitResultWord(unit.result) + (unit.eepromCopyLost ? ", копия EEPROM не сохранена" : ""), true},
            {failure ? failure->action : "", true},
            {failure ? (failure->caption.empty() ? failure->action : failure->caption) : "", true},
            {failure ? FailureReason(*failure) : "", true},
        };
        // Catches a field added without its column, but not a changed order: that has to be kept
        // by hand.
        static_assert(std::size(fields) == kUnitExportColumns.size(), "a field for every column");
        for (std::size_t c = 0; c < std::size(fields); ++c) {
            if (c)
                text += ';';
            text += JournalCsvField(fields[c].first, fields[c].second);
        }
        text += "\r\n";
    }
    return text;
}
