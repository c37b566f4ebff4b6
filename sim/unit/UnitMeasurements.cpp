#include "UnitMeasurements.h"

namespace {

constexpr std::uint8_t kRelayError = 0xF6;
constexpr std::uint8_t kAllLoops = 0x0F;

}  // namespace

std::uint8_t MeasuredResult(std::uint16_t word, std::uint8_t scripted, UnitPins& pins)
{
    const std::uint8_t code = static_cast<std::uint8_t>(word >> 8);
    if (code == 0x15) {
        const std::uint8_t at0Ohm = pins.LoopsAt0Ohm() & kAllLoops;
        const bool twoKiloOhmPhase = (word & 0x01) != 0;
        // At 0 Ohm a loop left at 2.2 kOhm reads high; at 2.2 kOhm a shorted loop reads low.
        const std::uint8_t wrong = twoKiloOhmPhase ? at0Ohm : static_cast<std::uint8_t>(~at0Ohm & kAllLoops);
        const std::uint8_t faults = twoKiloOhmPhase ? wrong : static_cast<std::uint8_t>(wrong << 4);
        return static_cast<std::uint8_t>(scripted | faults);
    }
    if (code == 0x1D && scripted == 0 && !pins.RelayTestOn())
        return kRelayError;
    return scripted;
}
