#pragma once
// The parallel-port base address as the operator types it: hexadecimal, e.g. "378".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Lowest and highest usable base. Addresses 0-2 belong to the DMA controller, and a
// base above FFFD would put the control register past the end of the I/O space.
inline constexpr std::uint32_t kLptBaseMin = 0x3;
inline constexpr std::uint32_t kLptBaseMax = 0xFFFD;

// The trimmed text read as hexadecimal digits only; nullopt when it is not a usable base.
std::optional<std::uint16_t> ParseLptAddress(std::string_view text);

// "378" for 0x378: the form the edit holds.
std::string LptAddressText(std::uint16_t base);

// The message for a text that is no usable base; `kept` is the address that stays.
std::string LptAddressRefusal(std::string_view text, std::uint16_t kept);

// The message for a usable base at which the machine has no parallel port.
std::string LptPortMissing(std::uint16_t base);
