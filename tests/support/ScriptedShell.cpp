#include "ScriptedShell.h"

void ScriptedShell::ShowAbort()
{
    abortVisible = true;
    ++abortShows;
    abortTitle = abortCaption;
    if (station_)
        station_->SFAbortShow();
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
    // A modal run lasts until the operator answers; an empty plan means OK if it can be
    // pressed, else "Прервать".
    while (result == mrNone) {
        AbortAnswer answer = abortAnswers.empty() ? (abortOkEnabled ? AbortAnswer::Ok : AbortAnswer::Cancel)
                                                  : abortAnswers.front();
        if (!abortAnswers.empty())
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
        return mrOk;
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
    return buttons == TMsgButtons::YesNo || buttons == TMsgButtons::YesNoCancel ? mrYes : mrOk;
}

void ScriptedShell::ProcessMessages()
{
    ++pumps;
    if (!abortVisible || abortAnswers.empty() || !station_)
        return;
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
