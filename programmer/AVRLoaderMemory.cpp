/*
 * Moves EEPROM and flash contents between the chip and the caller, one programmer command at a
 * time. Each binary transfer checks the buffer, enters programming mode through
 * StartMemoryOperation, sets a start address, moves its data and leaves the mode. The data
 * commands carry no address, so they must follow 'A' in strict sequence. The overloads that take
 * text lines wrap the binary ones and convert through Intel HEX.
 */
#include "AVRLoader.h"

#include "platform/StationError.h"

#include <algorithm>
#include <array>

namespace {

// A caller that asks for more than its buffer holds gets told so before any byte
// moves: nothing is ever read from or stored past the buffer it handed in.
void RequireBuffer(std::size_t bufferSize, long long needed)
{
    if (needed > 0 && static_cast<unsigned long long>(needed) > bufferSize)
        throw StationError("Размер буфера меньше указанного числа байтов");
}

}  // namespace

void TAVRLoader::Progress(int maxPosition, int curPosition)
{
    if (FOnAVRProgress)
        FOnAVRProgress(this, maxPosition, curPosition);
}

// GetPages holds the page count less one, so 8192 bytes with a value of 127 give 8192 / 128 = 64.
// With 0 the whole flash is one page.
int TAVRLoader::PageSize() const
{
    // A table value below 0 would divide by zero; the table has none, so treat it as 0.
    return GetSizeFlash() / (std::max(GetPages(), 0) + 1);
}

// Type and size are checked first, so an unknown chip or an absent memory is refused before any
// command goes out. CheckSignature has to follow SetProgramming: it then finds the mode on and
// leaves it on, while called earlier it would switch the mode off again.
void TAVRLoader::StartMemoryOperation(int size)
{
    if (FChipType == ctUnknown)
        throw StationError("Тип микросхемы не установлен");
    if (size == 0)
        throw StationError("Микросхема не имеет памяти указанного типа");
    SetProgramming(true);
    CheckSignature();
}

void TAVRLoader::ChipErase()
{
    Recovering(Leave::BySending, [&] {
        // The earlier mode is put back at the end: inside WriteFlash the chip stays in programming
        // mode, while a separate call enters and leaves it.
        const bool wasProgramming = FProgramming;
        SetProgramming(true);
        if (!CommandAcknowledged({'e'}, 0))
            throw StationError("Ошибка при стирании");
        clock_.Sleep(200);
        SetProgramming(wasProgramming);
    });
}

int TAVRLoader::ReadEEPROM(std::span<std::uint8_t> buffer, int count)
{
    // Only the smaller of count and the memory size is touched, so a count beyond the chip needs
    // no bigger buffer. A count of 0 or less reads nothing.
    RequireBuffer(buffer.size(), std::min(count, GetSizeEEPROM()));
    int pos = 0;
    Recovering(Leave::BySending, [&] {
        const int size = GetSizeEEPROM();
        StartMemoryOperation(size);
        if (!CommandAcknowledged({'A', 0x00, 0x00}, 0))
            throw StationError("Нет ответа от программатора (установка адреса)");
        for (pos = 0; pos < size; ++pos) {
            if (pos % 16 == 0)
                Progress(size, pos);
            if (pos >= count)
                break;
            std::array<std::uint8_t, 1> reply {'d'};
            if (!ExecuteCmd(reply, 1, 1, 0))
                throw StationError("Нет ответа от программатора (чтение)");
            buffer[static_cast<std::size_t>(pos)] = reply[0];
        }
        Progress(size, count - 1);
        SetProgramming(false);
    });
    return pos;
}

int TAVRLoader::WriteEEPROM(std::span<const std::uint8_t> buffer, int count)
{
    RequireBuffer(buffer.size(), std::min(count, GetSizeEEPROM()));
    int pos = 0;
    Recovering(Leave::BySending, [&] {
        const int size = GetSizeEEPROM();
        StartMemoryOperation(size);
        if (!CommandAcknowledged({'A', 0x00, 0x00}, 0))
            throw StationError("Нет ответа от программатора (установка адреса)");
        for (pos = 0; pos < size; ++pos) {
            if (pos % 16 == 0)
                Progress(size, pos);
            if (pos >= count)
                break;
            if (!CommandAcknowledged({'D', buffer[static_cast<std::size_t>(pos)]}, 0))
                throw StationError("Ошибка записи");
        }
        Progress(size, count - 1);
        SetProgramming(false);
    });
    return pos;
}

int TAVRLoader::ReadFlash(std::span<std::uint8_t> buffer, int count)
{
    // Whole words are stored: an odd count needs room for the high byte of its last word.
    const long long touched = std::min(count, GetSizeFlash());
    RequireBuffer(buffer.size(), touched + touched % 2);
    int pos = 0;
    Recovering(Leave::BySending, [&] {
        const int size = GetSizeFlash();
        StartMemoryOperation(size);
        if (!CommandAcknowledged({'A', 0x00, 0x00}, 0))
            throw StationError("Нет ответа от программатора (установка адреса)");
        // Steps by whole words, so a count of 5 reads 6 bytes and the method returns 6.
        for (pos = 0; pos < size && pos < count; pos += 2) {
            if (pos % 16 == 0)
                Progress(size, pos);
            const auto at = static_cast<std::size_t>(pos);
            if (WordAddressed()) {
                std::array<std::uint8_t, 2> reply {'R'};
                if (!ExecuteCmd(reply, 1, 2, 0))
                    throw StationError("Нет ответа от программатора (чтение)");
                // One 'R' answers with a whole word, high byte first; the image keeps the low byte
                // at the even offset, hence the swap.
                buffer[at] = reply[1];
                buffer[at + 1] = reply[0];
            } else {
                for (std::size_t half = 0; half < 2; ++half) {
                    std::array<std::uint8_t, 1> reply {'R'};
                    if (!ExecuteCmd(reply, 1, 1, 0))
                        throw StationError("Нет ответа от программатора (чтение)");
                    buffer[at + half] = reply[0];
                }
            }
        }
        Progress(size, count - 1);
        SetProgramming(false);
    });
    return pos;
}

int TAVRLoader::WriteFlash(std::span<const std::uint8_t> buffer, int count)
{
    const int pageSize = PageSize();
    RequireBuffer(buffer.size(), std::min<long long>(count, static_cast<long long>(pageSize) * (GetPages() + 1)));
    Recovering(Leave::BySending, [&] {
        const int size = GetSizeFlash();
        StartMemoryOperation(size);
        if (FEraseBeforeWrite)
            ChipErase();
        // Pads the last page: with 64-byte pages and a count of 100, offsets 100 to 127 go out as
        // 0xFF without reading past the data.
        const auto byteAt = [&](int p) { return p < count ? buffer[static_cast<std::size_t>(p)] : std::uint8_t {0xFF}; };
        for (int i = 0; i <= GetPages() && i * pageSize < count; ++i) {
            const int first = i * pageSize;
            bool blank = true;
            for (int k = 0; k < pageSize && blank; ++k)
                blank = byteAt(first + k) == 0xFF;
            // Erased flash reads 0xFF, so a page of nothing else needs no commands and is skipped.
            if (blank)
                continue;
            // Word-addressed chips count in words: the page at byte 0x200 goes out as 0x0100, high
            // 0x01 and low 0x00.
            const int address = WordAddressed() ? first / 2 : first;
            const auto high = static_cast<std::uint8_t>(address >> 8);
            const auto low = static_cast<std::uint8_t>(address);
            if (!CommandAcknowledged({'A', high, low}, 0))
                throw StationError("Ошибка установки адреса");
            for (int k = 0; k < pageSize; ++k) {
                const int p = first + k;
                if (p % 8 == 0)
                    Progress(size, p);
                // The low byte of a word goes with 'c' and the high byte with 'C'; without word
                // addressing every byte uses 'C'.
                const std::uint8_t letter = WordAddressed() && k % 2 == 0 ? 'c' : 'C';
                if (!CommandAcknowledged({letter, byteAt(p)}, 0))
                    throw StationError("Ошибка записи данных");
            }
            // On a paged chip 'm' commits the bytes loaded above. It carries no address itself, so
            // the page address is sent again first, and the pause comes before the next page is
            // loaded.
            if (GetPages() != 0) {
                if (!CommandAcknowledged({'A', high, low}, 0))
                    throw StationError("Ошибка установки адреса");
                if (!CommandAcknowledged({'m'}, 0))
                    throw StationError("Ошибка записи");
                clock_.Sleep(30);
            }
        }
        Progress(size, count - 1);
        SetProgramming(false);
    });
    // Unlike the other binary transfers, this one returns 0 and not a byte count.
    return 0;
}

int TAVRLoader::ReadEEPROM(std::vector<std::string>& lines)
{
    // BinToHex appends, so old lines have to go first. A chip without EEPROM leaves the list
    // empty, without even an end record.
    lines.clear();
    const int size = GetSizeEEPROM();
    if (size <= 0)
        return 0;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size));
    ReadEEPROM(image, size);
    BinToHex(lines, image, size);
    return 0;
}

int TAVRLoader::ReadFlash(std::vector<std::string>& lines)
{
    lines.clear();
    const int size = GetSizeFlash();
    if (size <= 0)
        return 0;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size + size % 2));
    const int read = ReadFlash(image, size);
    BinToHex(lines, image, size);
    return read;
}

int TAVRLoader::WriteEEPROM(const std::vector<std::string>& lines)
{
    const int size = GetSizeEEPROM();
    if (size <= 0)
        return 0;
    // The whole memory is written, not just what the file covers: gaps stay 0xFF. Parsing finishes
    // before the first command, so a malformed file throws before anything is sent.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0xFF);
    HexToBin(lines, image, size);
    return WriteEEPROM(image, size);
}

int TAVRLoader::WriteFlash(const std::vector<std::string>& lines)
{
    const int size = GetSizeFlash();
    if (size <= 0)
        return 0;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0xFF);
    HexToBin(lines, image, size);
    return WriteFlash(image, size);
}
