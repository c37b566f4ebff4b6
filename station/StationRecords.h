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
#include <optional>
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

// One record of the verdict journal. The first ten fields are the journal's first
// columns and keep their meaning; the rest say which unit, where, with what and why.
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

    // The unit: its run on this station (from one test-firmware load to the next) and
    // the number the operator entered for it, if asked.
    std::string unitRun;              // "STATION-20261215-093012-1"
    std::string unitNumber;
    // Where and with what.
    std::string station;              // the station's (host) name
    std::string operatorName;         // the system user
    std::string programVersion;       // the build's tag or commit
    std::string programmerPort;       // the COM port of the settings
    std::string programmerId;         // the identification the programmer last answered
    std::string receiverNumber;       // the receiver number of the settings
    // Why it failed: the error box's text, or the log line that told the operator.
    std::string reason;
    // What was measured, where the action measures it.
    std::optional<int> unitResultCode;  // the unit's result code at the end of its operation
    std::optional<int> packetsSent;     // power-line link test
    std::optional<int> packetsLost;
    std::optional<int> seParam;         // the line adjustment's generation parameter
    std::string adjustmentOutcome;      // how an adjustment ended
};

// Where the journal's files go.
struct JournalPlace {
    std::string folder;         // the month files: YYYY-MM-<station>.csv (may be a share)
    std::string pendingFolder;  // records that could not reach `folder` wait here (local)
    std::string station;        // the station's name, part of every file name
};

class VerdictJournal {
public:
    VerdictJournal(JournalPlace place, std::function<void(const std::string&)> report);

    void Record(const VerdictRecord& record);

    // The header line, starting with the UTF-8 byte order mark, ";"-separated, "\r\n".
    static const char* const kHeader;
    // The record as one CSV line (fields quoted where they hold a ";", a quote or a line
    // end), ending in "\r\n".
    static std::string CsvLine(const VerdictRecord& record);

private:
    JournalPlace place_;
    std::function<void(const std::string&)> report_;
    bool failureReported_ = false;
};
