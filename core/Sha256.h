#pragma once
// SHA-256 of a block of bytes, as 64 lower-case hexadecimal digits: the fingerprint the
// verdict journal keeps of every firmware file that was loaded into a unit.
#include <string>
#include <string_view>

std::string Sha256Hex(std::string_view bytes);
