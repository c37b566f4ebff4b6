#pragma once
// The verdict journal's columns by the names the report reads them by, never by position:
// the older month files hold only the first ten, and a file of another station's version
// may order them otherwise.
#include "station/StationRecords.h"

#include <string_view>

namespace journal_columns {

inline constexpr std::string_view kDate = "Дата";
inline constexpr std::string_view kTime = "Время";
inline constexpr std::string_view kAction = "Действие";
inline constexpr std::string_view kCaption = "Название";
inline constexpr std::string_view kVerdict = "Итог";
inline constexpr std::string_view kError = "Ошибка";
inline constexpr std::string_view kSeconds = "Длительность (с)";
inline constexpr std::string_view kFirmwareFile = "Файл прошивки";
inline constexpr std::string_view kFirmwareSha256 = "SHA-256 прошивки";
inline constexpr std::string_view kEepromBackup = "Копия EEPROM";
inline constexpr std::string_view kUnitRun = "Прогон";
inline constexpr std::string_view kUnitNumber = "Номер УОО";
inline constexpr std::string_view kStation = "Станция";
inline constexpr std::string_view kOperator = "Оператор";
inline constexpr std::string_view kProgramVersion = "Версия программы";
inline constexpr std::string_view kProgrammerPort = "Порт программатора";
inline constexpr std::string_view kProgrammer = "Программатор";
inline constexpr std::string_view kReceiverNumber = "Номер УПО";
inline constexpr std::string_view kReason = "Причина";
inline constexpr std::string_view kUnitResultCode = "Код результата УОО";
inline constexpr std::string_view kPacketsSent = "Послано пакетов";
inline constexpr std::string_view kPacketsLost = "Потеряно пакетов";
inline constexpr std::string_view kSeParam = "SEParam";
inline constexpr std::string_view kAdjustment = "Подстройка";
inline constexpr std::string_view kMilliseconds = "Длительность (мс)";
inline constexpr std::string_view kFaultyMessages = "Ошибочных сообщений";
inline constexpr std::string_view kStandFaults = "Неисправности стенда";

// Every column of today's journal, in the order of its header line: the station's own
// list, so the report knows every column the station writes. A name above that is not
// in it fails the build where the reader looks the column up.
inline constexpr const auto& kAll = kJournalColumns;

// The columns every journal file has had from the first: a header without one of them
// is not a journal's.
inline constexpr std::size_t kFirstColumns = 10;

}  // namespace journal_columns
