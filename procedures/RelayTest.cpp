#include "RelayTest.h"

#include "procedures/TestFrame.h"
#include "stand/Stand.h"

namespace {

// The relay-test output needs this long to settle after each switching.
constexpr std::uint32_t kRelaySettleMs = 750;

}  // namespace

void ActTRelayExecute(StationContext& ctx)
{
    TestFrameSpec frame;
    frame.label = TResultLabel::STRelay;
    frame.name = "Проверка реле";
    frame.okEnabled = false;
    frame.startCommand = ctx.shell.Settings().CBCycles ? 0x1D01 : 0x1D00;
    frame.acceptStyle = AcceptStyle::Silent;
    frame.dialogText = "\nВыполняется операция... ";
    frame.dialogCaption = "Проверка реле";
    frame.pumpAfterShow = false;
    frame.pollPauseMs = 50;
    frame.okAnswerPasses = false;  // only the unit can tell whether its relay works
    frame.prepare = [](StationContext& c) {
        c.stand.StandSetRelayTest(true);
        c.clock.Sleep(kRelaySettleMs);
    };
    frame.cleanup = [](StationContext& c) {
        c.stand.StandSetRelayTest(false);
        c.clock.Sleep(kRelaySettleMs);
    };
    RunTestFrame(ctx, frame);
}
