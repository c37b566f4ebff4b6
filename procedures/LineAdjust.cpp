#include "LineAdjust.h"

#include "procedures/TestFrame.h"

#include <string>

void ActLineAdjustExecute(StationContext& ctx)
{
    // An adjustment, not a test: no label, no verdict, no failure counted. Its usual
    // end is the operator's "Прервать" once the level is set.
    TestFrameSpec frame;
    frame.label = std::nullopt;
    frame.name = "Настройка уровня передачи в линию";
    frame.okEnabled = false;
    // The low three bits choose the generation frequency.
    frame.startCommand = static_cast<std::uint16_t>(0x2900 | (ctx.shell.Settings().SEParam & 7));
    frame.acceptStyle = AcceptStyle::Raising;
    frame.dialogText = "Переключатель 'Нагрузка' должен находиться в положении 'Вкл', остальные "
                       "переключатели - в положении 'Выкл'. Установите уровень передачи -4 дБ.";
    frame.dialogCaption = "Настройка уровня передачи";
    frame.pumpAfterShow = false;
    frame.pollPauseMs = 50;
    frame.successText.clear();
    ctx.notes.seParam = frame.startCommand & 7;
    RunTestFrame(ctx, frame);
    if (ctx.notes.unitResultCode)
        ctx.notes.adjustmentOutcome = "закончена УОО, код " + std::to_string(*ctx.notes.unitResultCode);
    else if (ctx.notes.operatorStopped)
        ctx.notes.adjustmentOutcome = "прервана оператором";
}
