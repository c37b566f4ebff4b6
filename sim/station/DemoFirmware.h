#pragma once
// Two small demonstration images for the virtual station's firmware loads when the
// settings name no files. They are not firmware: a few hundred bytes with a name in them,
// enough to see a load go through and read back.
#include <cstdint>
#include <string>
#include <vector>

enum class DemoFirmware { Probe20, PN420 };

std::vector<std::uint8_t> DemoFirmwareImage(DemoFirmware which);

// What a chip's flash holds, as far as the demonstration images tell: anything other than
// one of them (a real firmware file, a load broken off) is Other.
enum class FlashContents { Erased, TestFirmware, WorkingFirmware, Other };
FlashContents ContentsOfFlash(const std::vector<std::uint8_t>& flash);

// Writes the image as an Intel HEX file; raises StationError when it cannot.
void WriteDemoFirmwareFile(DemoFirmware which, const std::string& path);
