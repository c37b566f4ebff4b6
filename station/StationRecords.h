#pragma once
// What the station keeps of every unit on its own disk, in its data folder:
//
//   log/YYYY-MM-DD.log      every line the window's log shows, as it is written, each
//                           prefixed with the time of day ("14:23:07 "); one file a day
//   journal/YYYY-MM.csv     one record for every end of a test, an adjustment, a firmware
//                           load and a check-all; one file a month, UTF-8, with a header
//
// Both only grow: whole lines are appended and synced, nothing is ever rewritten. A
// file that cannot be written is reported once in the window, and the station goes on.
#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <string>

// The local calendar date and time of a moment.
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime LocalTimeOf(std::int64_t secondsSince1970);

class DayLog {
public:
    // `report` puts a line into the window's log only (not into this file).
    DayLog(std::string folder, WallClock& wall, std::function<void(const std::string&)> report);

    void Append(const std::string& line);

private:
    std::string folder_;
    WallClock& wall_;
    std::function<void(const std::string&)> report_;
    bool failureReported_ = false;
};

// One record of the verdict journal.
struct VerdictRecord {
    std::int64_t startedSeconds = 0;  // calendar time at the start
    std::string action;               // "ActTGeneric"
    std::string caption;              // "Общий тест"
    std::string verdict;              // "Верно", "Ошибка", "выполнено", "не выполнено"
    std::string error;                // the error text the operator was shown, if any
    double durationSeconds = 0;
    std::string firmwareFile;         // loads: the firmware file's name
    std::string firmwareSha256;       // loads: its SHA-256
    std::string eepromBackup;         // test-firmware load: the EEPROM backup's file name
};

class VerdictJournal {
public:
    VerdictJournal(std::string folder, std::function<void(const std::string&)> report);

    void Record(const VerdictRecord& record);

    static const char* const kHeader;
    // The record as one CSV line (fields quoted where they hold a comma, a quote or a
    // line end), ending in "\r\n".
    static std::string CsvLine(const VerdictRecord& record);

private:
    std::string folder_;
    std::function<void(const std::string&)> report_;
    bool failureReported_ = false;
};
