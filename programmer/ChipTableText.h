#pragma once
// The chip description table the program carries: INI text, CR LF line ends, one
// section per chip named as in ChipTypeNames. ASCII only, so it reads the same in
// code page 1251 and UTF-8.
#include <string_view>

std::string_view ChipTableText();
