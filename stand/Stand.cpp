#include "Stand.h"

using namespace StandBits;

std::uint8_t Stand::LptRead(std::uint8_t offset)
{
    return Hard.GetPortByte(static_cast<std::uint16_t>(FLptBase + offset));
}

void Stand::LptWrite(std::uint8_t offset, std::uint8_t value)
{
    Hard.SetPortByte(static_cast<std::uint16_t>(FLptBase + offset), value);
}

void Stand::LptChangeBits(std::uint8_t offset, std::uint8_t mask, bool set)
{
    const std::uint8_t value = LptRead(offset);
    LptWrite(offset, static_cast<std::uint8_t>(set ? (value | mask) : (value & ~mask)));
}

void Stand::LptSetBits(std::uint8_t offset, std::uint8_t mask)
{
    LptChangeBits(offset, mask, true);
}

void Stand::LptClearBits(std::uint8_t offset, std::uint8_t mask)
{
    LptChangeBits(offset, mask, false);
}

void Stand::StandInit()
{
    LptWrite(kData, 0x00);
    LptWrite(kControl, 0x00);
    LptSetBits(kControl, kLoopControl3);
    LptClearBits(kControl, kNetClock);
    LptSetBits(kData, kNetData);
    LptClearBits(kData, kAttenuation);
}

void Stand::StandSetLoops0Ohm(bool on)
{
    // Three of the outputs are active high and one active low; the order is the stand's.
    LptChangeBits(kData, kLoopData1, on);
    LptChangeBits(kControl, kLoopControl2, on);
    LptChangeBits(kData, kLoopData2, on);
    LptChangeBits(kControl, kLoopControl3, !on);
}

void Stand::StandSetRelayTest(bool on)
{
    LptChangeBits(kData, kRelayTest, on);
}

void Stand::StandSetAttenuation(bool on)
{
    LptChangeBits(kData, kAttenuation, on);
}

void Stand::StandSetLoad12V(bool on)
{
    LptChangeBits(kData, kLoad12V, on);
}

bool Stand::StandReadInd()
{
    return (LptRead(kStatus) & kInd) != 0;
}

bool Stand::StandReadPhoneRelay()
{
    return (LptRead(kStatus) & kPhoneRelay) != 0;
}

void Stand::Delay100us()
{
    // The system's sleep is far too coarse for the controller's half bit periods, so this
    // spins on the counter. It has no upper bound, as the counter always moves on.
    const std::int64_t start = clock_.QueryCounter();
    for (;;) {
        const std::int64_t elapsed = (clock_.QueryCounter() - start) * FNsPerTick;
        if (elapsed > 100'000)
            return;
    }
}
