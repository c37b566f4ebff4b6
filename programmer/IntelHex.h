#pragma once
// Conversion between Intel HEX text lines and a flat byte image of a chip memory.
//
// Records understood: 00 data, 01 end of file, 02 extended segment address.
// Image positions are plain byte offsets from 0; word addressing of the chip plays
// no part here. Neither function touches the programmer.
//
// Errors the operator sees are StationError with one of these texts, the zero-based
// line index following directly in decimal:
//   "Ошибка в формате файла, строка "     bad header, digits, type above 02,
//                                        or a type 02 record whose byte count is not 2
//   "Выход адреса за границу, строка "    a byte would land at or past `length`
//   "Ошибка контрольной суммы, строка "   checksum mismatch
//   "Преждевременный конец файла"          the lines ran out before an end record
//
// `length` larger than the span handed in is a fault of the caller, not of the
// file: std::invalid_argument, and nothing is read or written.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Appends records for the first `length` bytes of `image` to `lines` (16 data bytes
// per record, upper-case digits, a segment record after every 64 KiB boundary),
// then ":00000001FF". Never clears `lines`. A negative length writes only the end
// record. Requires length <= image.size() and length < 1 MiB (the segment record
// cannot name 0x10000); otherwise std::invalid_argument.
void BinToHex(std::vector<std::string>& lines, std::span<const std::uint8_t> image, int length);

// Fills image[0, length) with 0xFF, then stores the data records into it.
// Returns one past the highest image position written (0 when none). On an error the
// image keeps what was stored before it. Requires length <= image.size().
int HexToBin(const std::vector<std::string>& lines, std::span<std::uint8_t> image, int length);

// The same checks against an image of `length` bytes without storing anything.
int HexToBin(const std::vector<std::string>& lines, int length);
