#pragma once
// What the station keeps of every unit, in its data folder and the journal's folder:
//
//   log/YYYY-MM-DD.log            every line the window's log shows, as it is written, each
//                                 prefixed with the time of day ("14:23:07 "); one file a day
//   <journal>/YYYY-MM-<station>.csv
//                                 one record for every end of a test, an adjustment, a firmware
//                                 load and a check-all; one file a month and station, UTF-8 with
//                                 a byte order mark, ";"-separated, CR LF, with a header
//   journal-pending/<same name>   journal records that could not reach their month file yet
//
// Both only grow: whole lines are appended and synced, nothing is ever rewritten. A
// day-log file that cannot be written is reported once in the window, and the station
// goes on. A journal record that cannot be written waits in the pending folder and is
// appended, in order, at the next record that finds the journal's folder writable again.
#include "platform/Clock.h"
#include "station/JournalCsv.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    std::optional<int> faultyMessages;  // message test: faulty messages, both series
    // The virtual station only: the faults in force when the action ended (the scenario's
    // statements about the devices, or "нет"), so a debrief lines up cause and symptom.
    std::string standFaults;
};

// Where the journal's files go.
struct JournalPlace {
    std::string folder;         // the month files: YYYY-MM-<station>.csv (may be a share)
    std::string pendingFolder;  // records that could not reach `folder` wait here (local)
    std::string station;        // the station's name, part of every file name
    // This installation's own id (InstallationId): where another installation of the
    // same station name writes to `folder` already, the file names carry it too.
    std::string installation = {};
};

// The id of the installation whose data folder this is: eight hex digits, made at random
// the first time and kept in `<dataFolder>/installation-id`. Two PCs cloned with one host
// name have one station name but never one data folder. Empty when none can be kept.
std::string InstallationId(const std::string& dataFolder);


// The journal's columns, in the order of every line. The report reads them by these names.
inline constexpr std::array<std::string_view, 27> kJournalColumns = {
    "Дата",
    "Время",
    "Действие",
    "Название",
    "Итог",
    "Ошибка",
    "Длительность (с)",
    "Файл прошивки",
    "SHA-256 прошивки",
    "Копия EEPROM",
    "Прогон",
    "Номер УОО",
    "Станция",
    "Оператор",
    "Версия программы",
    "Порт программатора",
    "Программатор",
    "Номер УПО",
    "Причина",
    "Код результата УОО",
    "Послано пакетов",
    "Потеряно пакетов",
    "SEParam",
    "Подстройка",
    "Длительность (мс)",
    "Ошибочных сообщений",
    "Неисправности стенда",
};

namespace journal_header {
// The header line spelled out at compile time: the UTF-8 byte order mark (so a spreadsheet
// on Windows reads the file as UTF-8), the columns joined by ";", CR LF.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::size_t Length()
{
    std::size_t length = kByteOrderMark.size() + kJournalColumns.size() - 1 + 2;
    for (std::string_view column : kJournalColumns)
        length += column.size();
    return length;
}

constexpr std::array<char, Length()> Spelled()
{
    std::array<char, Length()> text{};
    std::size_t at = 0;
    auto put = [&](std::string_view part) {
        for (char c : part)
            text[at++] = c;
    };
    put(kByteOrderMark);
    for (std::size_t i = 0; i < kJournalColumns.size(); ++i) {
        if (i > 0)
            put(";");
        put(kJournalColumns[i]);
    }
    put("\r\n");
    return text;
}

inline constexpr std::array<char, Length()> kText = Spelled();
}  // namespace journal_header

// The name of a month's journal file of a station: "2026-12-PN-STAND-2.csv". The station's
// name is made safe for every file system: ASCII letters, digits, "-", "_", "." and the
// bytes of non-ASCII letters are kept, anything else becomes "_"; it never starts with
// "." (a hidden file) and is cut to 64 bytes at a whole character; empty, it is "station".
// An installation id given (another installation took the station's name in the folder):
// "2026-12-PN-STAND-2-1a2b3c4d.csv".
std::string JournalFileName(int year, int month, std::string_view station, std::string_view installation = {});

class VerdictJournal {
public:
    VerdictJournal(JournalPlace place, std::function<void(const std::string&)> report);

    // Appends the record to its month file. When that cannot be done (the share is
    // unreachable, a spreadsheet holds the file, the disk is full) the record waits in the
    // pending folder; every record first appends whatever waits there, month by month, so
    // the month files keep the records' order. Nothing is dropped silently: the window is
    // told once when records start waiting and once when they are written, and a record
    // that cannot wait either is told with its whole line, every time.
    void Record(const VerdictRecord& record);

    // The header line, starting with the UTF-8 byte order mark, ";"-separated, "\r\n".
    static constexpr std::string_view kHeader{journal_header::kText.data(), journal_header::kText.size()};
    // The record as one CSV line (fields quoted where they hold a ";", a quote or a line
    // end), ending in "\r\n".
    static std::string CsvLine(const VerdictRecord& record);

    // Records that reached neither the journal nor the pending folder since start: told in
    // the window each, and a run that nobody watches fails for them.
    int LostRecords() const { return lost_; }

private:
    // Appends every pending file to its month file; the names of those still waiting,
    // with the reason each could not be written.
    std::vector<std::pair<std::string, std::string>> FlushPending();
    // Keeps the line in the pending file `name` instead; `reason` is why it could not go
    // to its month file.
    void Wait(const std::string& name, const std::string& line, const std::string& reason);
    bool PendingFolderUsable() const;

    JournalPlace place_;
    std::function<void(const std::string&)> report_;
    bool waitingSaid_ = false;  // the window was told that records wait, in this series
    int lost_ = 0;
    // What the month files' names carry besides the station's name: nothing, or this
    // installation's id where another installation took the name in the journal's folder
    // first. Settled once the folder could be looked at.
    std::string InstallationInFileNames();
    std::optional<std::string> installationInNames_;
};
