#include "ScriptedShell.h"

void ScriptedShell::ShowAbort()
{
    abortVisible = true;
    ++abortShows;
    abortTitle = abortCaption;
    if (station_)
        station_->SFAbortShow();
    scenarioOperator_.ProgressShown(Now());
}

void ScriptedShell::Press(ProgressPress press)
{
    switch (press) {
    case ProgressPress::Ok:
        station_->BtOKClick();
        break;
    case ProgressPress::Cancel:
        station_->BtCancelClick();
        break;
    case ProgressPress::Close:
        station_->SFAbortClose();
        abortVisible = false;
        break;
    case ProgressPress::None:
        break;
    }
}

void ScriptedShell::HideAbort()
{
    if (!abortModal_)
        abortVisible = false;
}

int ScriptedShell::ShowAbortModal()
{
    abortModal_ = true;
    ShowAbort();
    int result = mrNone;
    // A modal run lasts until the operator answers; when the plan is used up, the
    // scenario's operator answers.
    while (result == mrNone) {
        if (abortAnswers.empty()) {
            const OperatorAnswer answer = scenarioOperator_.ProgressModal();
            if (station_)
                station_->Devices().clock.Sleep(static_cast<std::uint32_t>(answer.afterMs));
            const ProgressPress press = VirtualOperator::PressModal(answer.kind, abortOkEnabled);
            Press(press);
            result = press == ProgressPress::Ok ? mrOk : mrCancel;
            break;
        }
        const AbortAnswer answer = abortAnswers.front();
        abortAnswers.pop_front();
        switch (answer) {
        case AbortAnswer::Wait:
            break;
        case AbortAnswer::Ok:
            if (abortOkEnabled) {
                station_->BtOKClick();
                result = mrOk;
            }
            break;
        case AbortAnswer::Cancel:
            station_->BtCancelClick();
            result = mrCancel;
            break;
        case AbortAnswer::Close:
            station_->SFAbortClose();
            result = mrCancel;
            break;
        }
    }
    abortModal_ = false;
    abortVisible = false;
    return result;
}

int ScriptedShell::ShowMetodModal()
{
    if (station_)
        station_->SFMetodShow();
    if (metodAnswers.empty())
        return scenarioOperator_.Instruction();
    const int answer = metodAnswers.front();
    metodAnswers.pop_front();
    return answer;
}

int ScriptedShell::MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                              TMsgButtons buttons)
{
    messages.push_back({text, caption, icon, buttons});
    if (!messageAnswers.empty()) {
        const int answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    return scenarioOperator_.Message(buttons);
}

void ScriptedShell::ProcessMessages()
{
    ++pumps;
    if (!abortVisible || !station_)
        return;
    if (abortAnswers.empty()) {
        Press(VirtualOperator::PressModeless(scenarioOperator_.ProgressDue(Now()), abortOkEnabled));
        return;
    }
    const AbortAnswer answer = abortAnswers.front();
    abortAnswers.pop_front();
    switch (answer) {
    case AbortAnswer::Wait:
        break;
    case AbortAnswer::Ok:
        // A disabled OK cannot be pressed, not even with Enter.
        if (abortOkEnabled)
            station_->BtOKClick();
        break;
    case AbortAnswer::Cancel:
        station_->BtCancelClick();
        break;
    case AbortAnswer::Close:
        station_->SFAbortClose();
        abortVisible = false;
        break;
    }
}

void ScriptedShell::ShowSetupModal()
{
    ++setupShows;
    if (onSetup)
        onSetup(settings);
}
