/*
 * Connects the simulated unit and stand in both directions. The unit's pin readings are worked out
 * from the stand's output registers, and the unit's two outputs from the operation it is running,
 * the time since that began and the script's signal. The object registers itself with both
 * devices, so they must outlive it.
 */
#include "UnitOnStand.h"

#include "sim/stand/StandSignals.h"

namespace {

constexpr std::uint16_t kIndicationOperation = 0x1100;
constexpr std::uint16_t kPhoneRelayOperation = 0x4100;

}  // namespace

UnitOnStand::UnitOnStand(VirtualUnit& unit, VirtualStand& stand, Clock& clock, const StandScript& script)
    : unit_(unit), stand_(stand), clock_(clock), script_(script)
{
    unit_.SetPins(this);
    stand_.WireUnit(this);
}

UnitOnStand::~UnitOnStand()
{
    // Both devices drop their pointers here, or they would go on calling a destroyed object.
    unit_.SetPins(nullptr);
    stand_.WireUnit(nullptr);
}

std::uint8_t UnitOnStand::LoopsAt0Ohm()
{
    const std::uint8_t data = stand_.Data();
    const std::uint8_t control = stand_.Control();
    std::uint8_t loops = 0;
    // Bit n-1 of the result stands for loop n: data 0x06 with control 0x08 gives 0x05, loops 1 and
    // 3.
    loops |= (data & 0x02) ? 0x01 : 0;
    loops |= (control & 0x04) ? 0x02 : 0;
    loops |= (data & 0x04) ? 0x04 : 0;
    // Loop 4 is inverted, so a cleared control register reports it at 0 Ohm.
    loops |= (control & 0x08) ? 0 : 0x08;
    return loops;
}

bool UnitOnStand::RelayTestOn()
{
    return (stand_.Data() & 0x08) != 0;
}

bool UnitOnStand::Output(std::uint16_t operation, const StandSignalScript& signal)
{
    unit_.RunningCommand();  // ends an operation whose time is over, as the unit notices it
    return OutputSeen(operation, signal);
}

bool UnitOnStand::OutputSeen(std::uint16_t operation, const StandSignalScript& signal) const
{
    // With another operation running, or none, the line is low.
    if (unit_.RunningCommandSeen() != operation)
        return false;
    // The signal's phase counts from the start of the operation, not from the clock's zero.
    return StandSignalLevel(signal, clock_.NowNs() - unit_.RunningSinceNs());
}

bool UnitOnStand::IndSeen() const
{
    return OutputSeen(kIndicationOperation, script_.ind);
}

bool UnitOnStand::PhoneRelaySeen() const
{
    return OutputSeen(kPhoneRelayOperation, script_.phoneRelay);
}

bool UnitOnStand::Ind()
{
    return Output(kIndicationOperation, script_.ind);
}

bool UnitOnStand::PhoneRelay()
{
    return Output(kPhoneRelayOperation, script_.phoneRelay);
}
