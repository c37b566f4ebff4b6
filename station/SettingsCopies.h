#pragma once
// The copies of the units' settings the station keeps (firmware/EepromBackup.h), as the
// operator chooses one for "Загрузка PN420 из копии…": newest first, each with the unit
// the journal says it was read from and whether its settings block would be taken.
//
// The station reads back only what it needs of its own journal here (the test-firmware
// loads' "Копия EEPROM", "Прогон" and "Номер УОО"), and only so much of it: a folder of
// thousands of copies or a journal of years must not keep the window waiting. What was
// left out is said, never dropped silently.
#include "context/StationDevices.h"

#include <cstddef>
#include <string>
#include <vector>

// One copy as the list shows it.
struct SettingsCopyEntry {
    std::string path;  // the file, with the platform's own separators
    std::string name;  // its name in the folder: "eeprom-20261215-142307.hex"
    std::string when;  // the time its name tells, "15.12.2026 14:23:07"; empty when none
    // The unit it was read from, where the journal's test-firmware load names the file.
    std::string unitRun;
    std::string unitNumber;
    bool named = false;  // the journal names it
    bool waiting = false;  // its unit waits for its working firmware (firmware/WaitingUnit.h)
    bool usable = false;
    std::string problem;       // why it would not be taken, without the file's name
    std::string shortProblem;  // the same without its explanation in parentheses
};

struct SettingsCopyListing {
    std::vector<SettingsCopyEntry> copies;  // newest first
    std::size_t found = 0;      // copies the folder holds (of the entries looked at)
    bool listCut = false;       // more copies than are listed: only the newest are
    bool scanCut = false;       // the folder has more entries than were looked at
    bool folderMissing = false; // no copy folder yet (or none set): no copies
    std::string folderProblem;  // the folder could not be listed: why
    bool journalCut = false;    // not all the journal that might name a copy was read
    std::string journalProblem; // a journal file or folder that could not be read: which, why
    // The journal names copies in another order than the times in their names: the
    // station's clock was set back between two reads.
    bool clockSetBack = false;
};

// How much one listing may read.
struct SettingsCopyLimits {
    std::size_t mostListed = 200;        // copies checked and shown
    std::size_t mostEntries = 100000;    // folder entries looked at
    std::size_t mostJournalBytes = 16u * 1024 * 1024;  // journal text read
};

// Where the station's journal records are: the month files' folder, then the folder of
// the records that wait to reach it. None when the station keeps no journal.
std::vector<std::string> JournalFoldersOf(const StationFiles& files);

// The copies in `folder` (files named eeprom-*.hex; anything else in it is left aside).
SettingsCopyListing ListSettingsCopies(const std::string& folder, const std::vector<std::string>& journalFolders,
                                       const SettingsCopyLimits& limits = {});

// Marks the copies whose units wait for their working firmware (the station's records of
// the units between their two loads, beside `waitingUnitFile`), and names their unit where
// the journal does not.
void MarkWaitingUnits(SettingsCopyListing& listing, const std::string& waitingUnitFile);

// One file the operator picked elsewhere, described as a listed copy; `journalCut` and
// `journalProblem` say what of the journal could not be read for it.
SettingsCopyEntry DescribeSettingsCopy(const std::string& path, const std::vector<std::string>& journalFolders,
                                       bool* journalCut = nullptr, std::string* journalProblem = nullptr,
                                       const SettingsCopyLimits& limits = {});
