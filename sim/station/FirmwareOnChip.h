#pragma once
// The unit's test firmware as the chip runs it: it answers on the programmer's SPI relay
// only while the flash holds a program other than the working firmware. A blank chip, or
// one that holds the working firmware (which speaks no test protocol), keeps MISO high.
// With real firmware files any program but the working demonstration image counts as the
// test firmware, since nothing here tells them apart.
#include "sim/programmer/SpiTarget.h"
#include "sim/programmer/VirtualMcu.h"

#include <cstdint>
#include <optional>

class FirmwareOnChip final : public SpiTarget {
public:
    FirmwareOnChip(const VirtualMcu& mcu, SpiTarget& firmware) : mcu_(mcu), firmware_(firmware) {}
    std::uint8_t Transfer(std::uint8_t mosi) override;

private:
    const VirtualMcu& mcu_;
    SpiTarget& firmware_;
    std::optional<std::uint64_t> seenAt_;  // the flash's change count last looked at
    bool runs_ = false;
};
