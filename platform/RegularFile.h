#pragma once
// Reading a whole file that the operator named: a firmware file, a scenario. Only a
// regular file is read. A device or a FIFO would never end or never start (/dev/zero
// reports a size of 0 and gives gigabytes, a FIFO without a writer waits forever), so
// anything else is refused before a byte is read, and the size limit holds for what is
// actually read, not for the size the system reports.
#include <cstddef>
#include <string>

// The contents of the regular file at `path`, at most `limit` bytes. Raises StationError
// carrying only the reason, in Russian ("Не удается найти указанный файл.", "Указанный
// путь ведет к папке, а не к файлу.", ...); the caller names the file in its own words.
// Never blocks on the file's kind: it returns at once for a FIFO or a device.
std::string ReadRegularFile(const std::string& path, std::size_t limit);

// The reason given for a file over `limit` bytes: "Размер файла превышает 16 МБ."
std::string FileTooLargeText(std::size_t limit);
