/*
 * Words the refusal of an oversized file, shared by the POSIX and Windows readers.
 */
#include "RegularFile.h"

std::string FileTooLargeText(std::size_t limit)
{
    constexpr std::size_t kKilobyte = 1024;
    constexpr std::size_t kMegabyte = 1024 * kKilobyte;
    std::string size;
    // Only exact multiples use a larger unit, so the limit is never rounded: 1536 gives "1536
    // байт", not "1 КБ".
    if (limit >= kMegabyte && limit % kMegabyte == 0)
        size = std::to_string(limit / kMegabyte) + " МБ";
    else if (limit >= kKilobyte && limit % kKilobyte == 0)
        size = std::to_string(limit / kKilobyte) + " КБ";
    else
        size = std::to_string(limit) + " байт";
    return "Размер файла превышает " + size + ".";
}
