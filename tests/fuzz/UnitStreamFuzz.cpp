// The simulated unit's byte stream: whatever bytes arrive on its SPI relay, at whatever
// pauses, on the virtual clock.
//
// Input: an optional scenario text ending at the first NUL byte (no NUL: no scenario),
// then pairs of bytes, a pause code and the byte clocked in. Pause codes 0..0xEF wait
// that many times 10 us, 0xF0..0xFE wait (code - 0xEF) times 100 ms, 0xFF ten minutes.
//
// A healthy unit (no fault rules) answers a clean symbol with a clean symbol and
// anything else with 0xFF, and after a pause longer than its resync gap it takes a
// whole exchange of the station's, whatever came before.
#include "platform/StationError.h"
#include "sim/scenario/Scenario.h"
#include "sim/unit/VirtualUnit.h"
#include "sim/clock/VirtualClock.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

bool IsCleanSymbol(std::uint8_t byte)
{
    return (byte & 0x3C) == 0x28 && (byte >> 6) == (byte & 0x03);
}

std::int64_t PauseNs(std::uint8_t code)
{
    if (code < 0xF0)
        return code * 10'000LL;
    if (code < 0xFF)
        return (code - 0xEF) * 100'000'000LL;
    return 600'000'000'000LL;
}

std::uint8_t Symbol(unsigned pair)
{
    return static_cast<std::uint8_t>(((pair & 3u) << 6) | 0x28u | (pair & 3u));
}

// One exchange as the station makes it, everything answered at the first try.
void CheckWholeExchange(VirtualClock& clock, VirtualUnit& unit, std::uint16_t command)
{
    const auto relay = [&](std::uint8_t byte) {
        clock.AdvanceNs(2'000'000);  // a relay takes a few milliseconds
        return unit.Transfer(byte);
    };
    for (int shift = 14; shift >= 0; shift -= 2)
        FUZZ_CHECK(IsCleanSymbol(relay(Symbol(command >> shift))));
    FUZZ_CHECK(relay(0xAA) == 0xAA);
    FUZZ_CHECK(relay(0xAA) == 0xAA);
    FUZZ_CHECK(!unit.Commands().empty() && unit.Commands().back().word == command);
    for (int i = 0; i < 8; ++i)
        FUZZ_CHECK(IsCleanSymbol(relay(0x28)));
    FUZZ_CHECK(relay(0xAA) == 0xAA);
    FUZZ_CHECK(relay(0xAA) == 0xAA);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Scenario scenario;
    const void* nul = std::memchr(data, 0, size);
    std::size_t at = 0;
    if (nul) {
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data);
        try {
            scenario = ParseScenario(std::string_view(reinterpret_cast<const char*>(data), at));
        } catch (const StationError&) {
            return -1;  // not a stream worth keeping
        }
        ++at;
    }
    const bool healthy = scenario.unit.faults.empty();

    VirtualClock clock;
    VirtualUnit unit(clock, scenario.unit);
    std::uint64_t sent = 0;
    std::uint64_t stray = 0;
    for (; at + 1 < size; at += 2) {
        clock.AdvanceNs(PauseNs(data[at]));
        const std::uint8_t mosi = data[at + 1];
        const std::uint8_t miso = unit.Transfer(mosi);
        ++sent;
        stray += IsCleanSymbol(mosi) ? 0 : 1;
        if (healthy)
            FUZZ_CHECK(IsCleanSymbol(mosi) ? IsCleanSymbol(miso) : miso == 0xFF);
        unit.Status();
    }
    FUZZ_CHECK(unit.Count().bytes == sent);
    FUZZ_CHECK(unit.Commands().size() <= sent / 10);
    FUZZ_CHECK(unit.Count().exchanges <= sent / 20);
    if (!healthy)
        return 0;
    FUZZ_CHECK(unit.Count().strayBytes == stray);

    clock.AdvanceNs(VirtualUnit::kResyncGapNs + 1);
    CheckWholeExchange(clock, unit, 0x3D00);
    return 0;
}
