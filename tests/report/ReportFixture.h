#pragma once
// The sample journal of two stations in tests/report/journal, written by hand:
//   2026-12-ST1.csv  station ST1: units 1 (first pass), 2 (retested), 3 (unfinished),
//                    and a line that is no record
//   2026-12-ST2.csv  station ST2: units 1 (unfinished: the working firmware failed),
//                    2 (retested), 3 and 4 (first pass; unit 4 without the Станция
//                    column), and five lines that do not hold up
//   2026-11.csv      an older comma-separated month: four rows without unit runs
//   notes.csv        not a journal: three lines
#include "report/JournalColumns.h"
#include "report/JournalReader.h"

#include <string>
#include <vector>

inline std::string FixtureFolder()
{
    return REPORT_FIXTURE_DIR;
}

inline const JournalFile* FileNamed(const Journal& journal, const std::string& name)
{
    for (const JournalFile& file : journal.files)
        if (file.name == name)
            return &file;
    return nullptr;
}

// One record of a small journal written in a test: the fields a report reads; the rest
// of the station's columns stay empty.
struct Record {
    std::string date{}, time{}, action{}, caption{}, verdict{};
    std::string unitRun{};
    std::string reason{};
    std::string firmwareFile{}, sha256{};
    std::string station = "ST";
    std::string unitNumber{};
    std::string operatorName{}, programVersion{};
    std::string packetsSent{}, packetsLost{}, faultyMessages{};
    std::string eepromBackup{};
    std::string milliseconds = "1000";
};

// A month file in the station's format: byte order mark, header, ";", CR LF.
inline std::string JournalText(const std::vector<Record>& records)
{
    namespace col = journal_columns;
    std::string text = "\xEF\xBB\xBF";
    for (std::size_t c = 0; c < col::kAll.size(); ++c)
        text += (c ? ";" : "") + std::string(col::kAll[c]);
    text += "\r\n";
    for (const Record& r : records) {
        for (std::size_t c = 0; c < col::kAll.size(); ++c) {
            const std::string_view name = col::kAll[c];
            std::string field = name == col::kDate       ? r.date
                                : name == col::kTime     ? r.time
                                : name == col::kAction   ? r.action
                                : name == col::kCaption  ? r.caption
                                : name == col::kVerdict  ? r.verdict
                                : name == col::kUnitRun  ? r.unitRun
                                : name == col::kReason   ? r.reason
                                : name == col::kStation  ? r.station
                                : name == col::kFirmwareFile ? r.firmwareFile
                                : name == col::kFirmwareSha256 ? r.sha256
                                : name == col::kMilliseconds ? r.milliseconds
                                : name == col::kUnitNumber ? r.unitNumber
                                : name == col::kOperator ? r.operatorName
                                : name == col::kProgramVersion ? r.programVersion
                                : name == col::kPacketsSent ? r.packetsSent
                                : name == col::kPacketsLost ? r.packetsLost
                                : name == col::kFaultyMessages ? r.faultyMessages
                                : name == col::kEepromBackup ? r.eepromBackup
                                                             : std::string();
            if (field.find_first_of(";\"") != std::string::npos) {
                std::string quoted = "\"";
                for (const char ch : field)
                    quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                field = quoted + "\"";
            }
            text += (c ? ";" : "") + field;
        }
        text += "\r\n";
    }
    return text;
}

// The rows of one such file, as the report reads them.
inline Journal JournalOf(const std::vector<Record>& records)
{
    Journal journal;
    ReadJournalText(JournalText(records), "2026-12-ST.csv", journal);
    return journal;
}
