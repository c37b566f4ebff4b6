#pragma once
// The sample journal of two stations in tests/report/journal, written by hand:
//   2026-12-ST1.csv  station ST1: units 1 (first pass), 2 (retested), 3 (unfinished),
//                    and a line that is no record
//   2026-12-ST2.csv  station ST2: units 1 (unfinished: the working firmware failed),
//                    2 (retested), 3 and 4 (first pass; unit 4 without the Станция
//                    column), and five lines that do not hold up
//   2026-11.csv      an older comma-separated month: four rows without unit runs
//   notes.csv        not a journal: three lines
#include "report/JournalReader.h"

#include <string>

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
