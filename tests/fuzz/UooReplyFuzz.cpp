// The command channel's reading of the unit's replies: UooCommand (or UooAbort) through
// the simulated programmer's SPI relay to a unit that answers with the fuzz bytes, on
// the virtual clock.
//
// Input: the command word (two bytes, high first), a flags byte (bit 0 quiet, bit 1 the
// abort in place of the command, bit 2 the window pumps its messages), then the unit's
// replies, one byte per relay; once they run out the unit echoes what it gets, as a
// healthy unit answers symbols and marks.
//
// However the unit answers, the exchange ends: with a 16-bit status word, or with the
// channel's own message after its limit of restarts, in bounded virtual time and a
// bounded number of relays; every log line is readable text.
#include "core/StationState.h"
#include "platform/StationError.h"
#include "programmer/AVRLoader.h"
#include "sim/programmer/McuFromChipTable.h"
#include "sim/link/VirtualSerialPort.h"
#include "sim/programmer/VirtualMcu.h"
#include "sim/programmer/VirtualProgrammer.h"
#include "sim/clock/VirtualClock.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/ScriptedSpiTarget.h"
#include "uoo/UooChannel.h"

#include <cstdint>
#include <string>

namespace {

// Each attempt of a phase relays at most ten symbols 75 times; the restarts allowed
// and the two phases that went through bound the attempts.
constexpr std::size_t kMostRelays = (kUooMaxRestarts + 2) * 10 * 75;
constexpr std::int64_t kMostNs = 10LL * 60 * 1'000'000'000;

const McuDescription& Chip()
{
    static const McuDescription chip = DescribeChip(ctMEGA16);
    return chip;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return -1;
    const auto command = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    const bool quiet = (data[2] & 1) != 0;
    const bool abort = (data[2] & 2) != 0;

    VirtualClock clock;
    VirtualMcu mcu(Chip());
    ScriptedSpiTarget unit;
    unit.replies.assign(data + 3, data + size);
    VirtualProgrammer programmer(mcu, &unit);
    VirtualSerialPortFactory ports(clock);
    ports.Attach("COM1", programmer);
    TAVRLoader loader(ports, clock);
    ScriptedShell shell;
    shell.settings.CmBBaudRate = "115200";
    StationState state;
    state.FPumpMessages = (data[2] & 4) != 0;
    UooChannel uoo(loader, shell, state, clock);

    try {
        const std::uint32_t status = abort ? uoo.UooAbort(quiet) : uoo.UooCommand(command, quiet);
        FUZZ_CHECK(status <= 0xFFFF);
        FUZZ_CHECK(!abort || (status & 0xFF) != 0);
    } catch (const StationError& e) {
        const std::string text = e.what();
        FUZZ_CHECK(text == kUooNoAnswer || (abort && text == "Не могу прервать операцию УОО"));
    }
    FUZZ_CHECK(unit.received.size() <= kMostRelays);
    FUZZ_CHECK(clock.NowNs() <= kMostNs);
    for (const std::string& line : shell.log)
        FUZZ_CHECK(IsWellFormedUtf8(line));
    return 0;
}
