#pragma once
// The test stand on the parallel port: its register and bit map, the read-modify-write
// rule and the short busy-wait on which the network controller's bit timing rests.
//
// Registers (8 bits, addressed from the base address):
//   base + 0  data     outputs, read back for read-modify-write
//   base + 1  status   inputs, only read
//   base + 2  control  outputs, read back for read-modify-write
//
// data    bit 0 NetData (to the controller), bits 1-2 sensor loops (1 = 0 Ohm),
//         bit 3 relay-test output, bit 4 attenuation, bit 5 load 'Нагрузка 12В'
// control bit 0 NetClock, bit 2 sensor loop (1 = 0 Ohm), bit 3 sensor loop (0 = 0 Ohm)
// status  bit 5 NetReply, bit 6 telephone relay, bit 7 IND
//
// No copy of a register is kept: every change reads the register and writes it back at
// once with only its own bits changed, so outputs owned by different tests never disturb
// one another.
#include "platform/Clock.h"
#include "platform/PortIo.h"

#include <cstdint>
#include <string>

namespace StandBits {
inline constexpr std::uint8_t kData = 0;
inline constexpr std::uint8_t kStatus = 1;
inline constexpr std::uint8_t kControl = 2;

inline constexpr std::uint8_t kNetData = 0x01;       // data
inline constexpr std::uint8_t kLoopData1 = 0x02;     // data
inline constexpr std::uint8_t kLoopData2 = 0x04;     // data
inline constexpr std::uint8_t kRelayTest = 0x08;     // data
inline constexpr std::uint8_t kAttenuation = 0x10;   // data
inline constexpr std::uint8_t kLoad12V = 0x20;       // data
inline constexpr std::uint8_t kNetClock = 0x01;      // control
inline constexpr std::uint8_t kLoopControl2 = 0x04;  // control, active high
inline constexpr std::uint8_t kLoopControl3 = 0x08;  // control, active low
inline constexpr std::uint8_t kNetReply = 0x20;      // status
inline constexpr std::uint8_t kPhoneRelay = 0x40;    // status
inline constexpr std::uint8_t kInd = 0x80;           // status
}  // namespace StandBits

class Stand {
public:
    // The base address and the tick length belong to the main window; the stand reads
    // them at every access, so a new address from the settings takes effect at once.
    Stand(PortIo& hard, Clock& clock, const std::uint16_t& lptBase, const std::int64_t& nsPerTick)
        : Hard(hard), clock_(clock), FLptBase(lptBase), FNsPerTick(nsPerTick)
    {
    }

    std::uint8_t LptRead(std::uint8_t offset);
    void LptWrite(std::uint8_t offset, std::uint8_t value);
    void LptSetBits(std::uint8_t offset, std::uint8_t mask);
    void LptClearBits(std::uint8_t offset, std::uint8_t mask);

    void StandInit();
    void StandSetLoops0Ohm(bool on);
    void StandSetRelayTest(bool on);
    void StandSetAttenuation(bool on);
    void StandSetLoad12V(bool on);
    bool StandReadInd();
    bool StandReadPhoneRelay();

    bool StandDriverActive() const { return Hard.ActiveHW(); }
    // The library the driver was reached through; empty where it has no name of its own.
    std::string StandDriverName() const { return Hard.DriverName(); }
    // Whether the driver reaches a port at the base address (with the driver open).
    bool StandPortPresent() const { return !Hard.ActiveHW() || Hard.PortPresent(FLptBase); }

    // Busy-waits until more than 100 000 ns have passed on the counter.
    void Delay100us();

private:
    void LptChangeBits(std::uint8_t offset, std::uint8_t mask, bool set);

    PortIo& Hard;
    Clock& clock_;
    const std::uint16_t& FLptBase;
    const std::int64_t& FNsPerTick;
};
