#include "IndicationTest.h"

#include "procedures/TestFrame.h"
#include "stand/Stand.h"
#include "uoo/UooChannel.h"

#include <string>

namespace {

// Passes allowed without a change of IND, the one that finds none included.
constexpr int kPassesPerLevel = 6;
// Falls of IND the station must see before the unit's end counts as a pass.
constexpr int kFallsNeeded = 3;
// Shortest time of one pass. A pass is one exchange and one reading of IND; on a fast
// link an exchange takes a millisecond, and six of them would not outlast one level of a
// healthy unit's blink. Topped up to this, six passes allow a level of up to 1 s (a blink
// of 0.5 Hz) and still read every level that lasts 200 ms or more (docs/decisions.md).
constexpr std::int64_t kPassNs = 200'000'000;

// Why the test fails: IND stayed at one level too long, or the unit ended its operation
// before the station had seen IND blink enough.
constexpr const char* kIndStuck = "Нет изменения уровня на вых. IND";
constexpr const char* kEndedUnseen = "Операция прекращена";

void FinishPass(StationContext& ctx, std::int64_t startNs)
{
    const std::int64_t spentNs = ctx.clock.NowNs() - startNs;
    if (spentNs < kPassNs)
        ctx.clock.Sleep(static_cast<std::uint32_t>((kPassNs - spentNs + 999'999) / 1'000'000));
}

// Polls the unit and watches its IND output on the stand. The unit's own end passes the
// test only after three falls were seen; from the fourth fall the operator may pass it
// with OK.
bool WatchInd(StationContext& ctx, const TestFrameSpec& frame)
{
    bool awaitingClear = false;
    int countdown = kPassesPerLevel;
    int falls = 0;
    for (;;) {
        const std::int64_t passStartNs = ctx.clock.NowNs();
        const std::uint32_t status = ctx.uoo.UooCommand(kUooPoll, true);

        if (--countdown == 0) {
            ctx.uoo.UooAbort(false);
            ctx.shell.LogLine(kIndStuck);
            FrameNoteFailure(ctx, kIndStuck, std::nullopt);
            return false;
        }

        const bool ind = ctx.stand.StandReadInd();
        if (!awaitingClear && ind) {
            awaitingClear = true;
            countdown = kPassesPerLevel;
        } else if (awaitingClear && !ind) {
            awaitingClear = false;
            countdown = kPassesPerLevel;
            if (++falls > kFallsNeeded) {
                falls = kFallsNeeded;
                ctx.shell.SetAbortOkEnabled(true);
            }
        }

        if (status & kUooDone) {
            const std::uint32_t result = status & 0xFF;
            if (result != 0) {
                const std::string text = UooChannel::UooErrorText(result);
                ctx.shell.LogLine(text);
                FrameNoteFailure(ctx, text, static_cast<int>(result));
                return false;
            }
            if (falls == kFallsNeeded) {
                ctx.shell.LogLine(frame.successText);
                FrameNoteEnd(ctx, result);
                return true;
            }
            // The unit ended well, but the station did not see IND blink enough.
            ctx.shell.LogLine(kEndedUnseen);
            FrameNoteFailure(ctx, kEndedUnseen, static_cast<int>(result));
            return false;
        }
        if (ctx.state.FAbortRequested != 0)
            return FrameAnswer(ctx, frame);
        FinishPass(ctx, passStartNs);
    }
}

}  // namespace

void ActTIndicationExecute(StationContext& ctx)
{
    TestFrameSpec frame;
    frame.label = TResultLabel::STIndication;
    frame.name = "Проверка индикации";
    frame.okEnabled = false;  // enabled by the watch, at the fourth fall of IND
    frame.startCommand = 0x1100;
    frame.acceptStyle = AcceptStyle::Silent;
    frame.dialogText = "Цифры во всех разрядах ЖКИ должны циклически меняться, выносной и встроенный "
                       "индикаторы - мигать. Если это верно, нажмите на клавиатуре УОО клавишу '*'";
    frame.dialogCaption = "Проверка индикации";
    frame.pumpAfterShow = false;
    frame.watch = WatchInd;
    RunTestFrame(ctx, frame);
}
