#pragma once
// One record of the verdict journal as the report reads it, and what its action and
// its verdict mean for the figures.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct JournalRow {
    std::string date;  // "2026-12-15", checked
    std::string time;  // "09:30:12", checked
    int hour = 0;
    std::string action;   // "ActTGeneric"
    std::string caption;  // "Общий тест"
    std::string verdict;  // "Верно", "Ошибка", "выполнено", "не выполнено, ..."
    std::string error;
    std::optional<double> seconds;  // none when the file gives no duration that reads
    std::string firmwareFile;
    std::string firmwareSha256;
    std::string eepromBackup;  // the loads: the EEPROM copy kept or written
    std::string unitRun;  // empty in the older files
    std::string unitNumber;
    std::string station;  // the Станция column, or the station part of the file's name
    std::string operatorName;
    std::string programVersion;
    std::string reason;
    // What the test measured, where the file holds it: the power-line link test's
    // packets, the message test's faulty messages (none in journals older than that column).
    std::optional<int> packetsSent;
    std::optional<int> packetsLost;
    std::optional<int> faultyMessages;
    // Where it was read: its file, by its place in Journal::files, and its line.
    std::size_t file = 0;
    std::size_t line = 0;
};

enum class RowOutcome { Passed, Failed };

// "Верно" and "выполнено" pass; "Ошибка" and "не выполнено" fail. The station adds a
// note after a comma only when something went wrong (", копия EEPROM не сохранена": the
// unit's EEPROM image is on no disk), so any of the four with a note fails too.
// Anything else is no verdict.
std::optional<RowOutcome> OutcomeOf(std::string_view verdict);

// Whether a load's verdict says its firmware went in ("выполнено", with a note or
// without), whatever else went wrong.
bool FirmwareLoaded(std::string_view verdict);

enum class RecordKind { Test, CheckAll, Load, Adjustment, Other };

RecordKind KindOf(std::string_view action);

// The place of an action in the report's tables: the tests in check-all's order, then
// check-all, the loads and the adjustments; an action of no known kind comes last.
int ActionOrder(std::string_view action);

inline constexpr std::string_view kWorkingFirmwareLoad = "ActPN420";
inline constexpr std::string_view kCheckAll = "ActTAll";

// Why a failure happened, as the reasons chart counts it: the Причина column, else the
// error text, else "причина не записана".
std::string FailureReason(const JournalRow& row);
