/*
 * Stands in for the operator's windows: each dialog the station opens is recorded, then answered
 * from a queue of planned answers or, once that queue is empty, by the scenario's operator. The
 * progress dialog has two paths, a modal loop that runs until a press ends it and a modeless one
 * that advances once per message pump. Both take from the same abortAnswers queue and act through
 * Press, which calls the station's own click and close handlers. A station must be attached before
 * any button is pressed.
 */
#include "ScriptedShell.h"

void ScriptedShell::ShowAbort()
{
    abortVisible = true;
    ++abortShows;
    abortTitle = abortCaption;
    // The caption is recorded before the station's show handler runs, so a change made there does
    // not alter this entry.
    abortTitles.push_back(abortCaption);
    if (station_)
        station_->SFAbortShow();
    scenarioOperator_.ProgressShown(Now());
}

OperatorAnswer::Kind ScriptedShell::KindOf(AbortAnswer answer)
{
    switch (answer) {
    case AbortAnswer::Ok:
        return OperatorAnswer::Kind::Ok;
    case AbortAnswer::Cancel:
        return OperatorAnswer::Kind::Cancel;
    case AbortAnswer::Close:
        return OperatorAnswer::Kind::Close;
    case AbortAnswer::Wait:
        break;
    }
    // Reached by Wait, which leaves the switch by its break.
    return OperatorAnswer::Kind::Wait;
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
        // Only closing hides the dialog here; after OK or Cancel that is left to HideAbort or the
        // end of the modal run.
        abortVisible = false;
        break;
    case ProgressPress::None:
        break;
    }
}

void ScriptedShell::HideAbort()
{
    // A hide requested by a handler during a modal run is ignored, since the loop clears the flag
    // itself when it ends.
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
            // The operator's delay passes on the station's clock before the press, so the station
            // sees that time as elapsed.
            if (station_)
                station_->Devices().clock.Sleep(static_cast<std::uint32_t>(answer.afterMs));
            const ProgressPress press = VirtualOperator::PressModal(answer.kind, abortOkEnabled);
            Press(press);
            result = press == ProgressPress::Ok ? mrOk : mrCancel;
            break;
        }
        // A planned answer that presses nothing (waiting, a disabled OK) leaves the
        // dialog up for the next one.
        const ProgressPress press = VirtualOperator::PressModeless(KindOf(abortAnswers.front()), abortOkEnabled);
        abortAnswers.pop_front();
        Press(press);
        // With Wait then Ok planned and OK enabled, the first pass leaves mrNone and the second
        // returns mrOk; Close counts as mrCancel.
        if (press != ProgressPress::None)
            result = press == ProgressPress::Ok ? mrOk : mrCancel;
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
    // Each pump with the dialog visible uses up one answer, Wait included: Wait, Wait, Cancel
    // presses Cancel on the third.
    const AbortAnswer answer = abortAnswers.front();
    abortAnswers.pop_front();
    Press(VirtualOperator::PressModeless(KindOf(answer), abortOkEnabled));
}

void ScriptedShell::ShowSetupModal()
{
    ++setupShows;
    if (onSetup)
        onSetup(settings);
}

TSettingsChoice ScriptedShell::AskWhichSettings(const std::string& text, const std::vector<std::string>& units)
{
    settingsQuestions.push_back(text);
    settingsUnits.push_back(units);
    if (settingsAnswers.empty())
        return scenarioOperator_.WhichSettings();
    const TSettingsChoice answer = settingsAnswers.front();
    settingsAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedShell::AskUnitNumber()
{
    ++unitNumberQuestions;
    if (unitNumberAnswers.empty())
        return scenarioOperator_.UnitNumber();
    // An empty optional in the queue is itself an answer, unlike an empty queue, which passes the
    // question to the scenario's operator.
    std::optional<std::string> answer = std::move(unitNumberAnswers.front());
    unitNumberAnswers.pop_front();
    return answer;
}
