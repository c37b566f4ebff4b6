/*
 * Plays the operator by drawing answers from the script and turning them into dialog results or
 * button presses. The modeless progress dialog works in two steps: ProgressShown draws the answer
 * and notes the time, then ProgressDue is polled until that answer falls due. The other dialogs
 * get their answer in a single call. Each draw uses up a queued answer, so the order of showings
 * decides which answer goes where.
 */
#include "sim/operator/VirtualOperator.h"

using Kind = OperatorAnswer::Kind;

// Only queued answers are used up; otherwise stays for every later showing. With Ok queued and
// otherwise set to Cancel, the first showing gets Ok and all later ones Cancel.
OperatorAnswer VirtualOperator::Next(OperatorQueue& queue, OperatorAnswer fallback)
{
    if (!queue.answers.empty()) {
        const OperatorAnswer answer = queue.answers.front();
        queue.answers.pop_front();
        return answer;
    }
    return queue.otherwise.value_or(fallback);
}

void VirtualOperator::ProgressShown(std::int64_t nowNs)
{
    // The answer is taken at the showing, not when it falls due, so a dialog that closes earlier
    // has still used it up.
    progress_ = Next(script_.progress, {Kind::Wait, 0});
    shownAtNs_ = nowNs;
    progressPending_ = true;
}

Kind VirtualOperator::ProgressDue(std::int64_t nowNs)
{
    if (!progressPending_)
        return Kind::Wait;
    // Nobody else is there to end a wait: an operation without an end of its own (an
    // adjustment, a unit that never reports done) is stopped as a person would stop it.
    if (progress_.kind == Kind::Wait) {
        if (nowNs - shownAtNs_ < kLongestWaitMs * 1'000'000)
            return Kind::Wait;
        // Clearing the flag is what gives the press only once; later polls return Wait until the
        // next ProgressShown.
        progressPending_ = false;
        return Kind::Cancel;
    }
    // Times are scaled from milliseconds to nanoseconds: an afterMs of 1500 is due 1'500'000'000
    // ns after the showing, and 0 at the first poll.
    if (nowNs - shownAtNs_ < progress_.afterMs * 1'000'000)
        return Kind::Wait;
    progressPending_ = false;
    return progress_.kind;
}

OperatorAnswer VirtualOperator::ProgressModal()
{
    return Next(script_.progress, {Kind::Wait, 0});
}

int VirtualOperator::Instruction()
{
    const OperatorAnswer answer = Next(script_.instruction, {Kind::Ok, 0});
    return answer.kind == Kind::Ok || answer.kind == Kind::Yes ? mrOk : mrCancel;
}

int VirtualOperator::Message(TMsgButtons buttons)
{
    const bool asks = buttons == TMsgButtons::YesNo || buttons == TMsgButtons::YesNoCancel;
    const OperatorAnswer answer = Next(script_.message, {asks ? Kind::Yes : Kind::Ok, 0});
    switch (answer.kind) {
    case Kind::Yes:
        return asks ? mrYes : mrOk;
    case Kind::No:
        return asks ? mrNo : mrCancel;
    case Kind::Cancel:
    case Kind::Close:
        // Dismissing a box yields a result that suits its buttons: mrOk where OK is the only one,
        // mrNo for Yes/No.
        return buttons == TMsgButtons::Ok ? mrOk : buttons == TMsgButtons::YesNo ? mrNo : mrCancel;
    case Kind::Ok:
    case Kind::Wait:
        break;
    }
    return asks ? mrYes : mrOk;
}

ProgressPress VirtualOperator::PressModeless(Kind kind, bool okEnabled)
{
    switch (kind) {
    case Kind::Ok:
    case Kind::Yes:
        return okEnabled ? ProgressPress::Ok : ProgressPress::None;
    case Kind::Cancel:
    case Kind::No:
        return ProgressPress::Cancel;
    case Kind::Close:
        return ProgressPress::Close;
    case Kind::Wait:
        break;
    }
    return ProgressPress::None;
}

ProgressPress VirtualOperator::PressModal(Kind kind, bool okEnabled)
{
    switch (kind) {
    case Kind::Ok:
    case Kind::Yes:
    case Kind::Wait:
        return okEnabled ? ProgressPress::Ok : ProgressPress::Cancel;
    case Kind::Close:
        return ProgressPress::Close;
    case Kind::Cancel:
    case Kind::No:
        break;
    }
    return ProgressPress::Cancel;
}

TSettingsChoice VirtualOperator::WhichSettings()
{
    if (script_.settings.empty())
        return TSettingsAnswer::Cancel;
    const TSettingsChoice answer = script_.settings.front();
    script_.settings.pop_front();
    return answer;
}

std::optional<std::string> VirtualOperator::UnitNumber()
{
    // An empty string, not an unset optional, which would mean the question was cancelled.
    if (script_.unitNumbers.empty())
        return std::string();
    std::optional<std::string> answer = std::move(script_.unitNumbers.front());
    script_.unitNumbers.pop_front();
    return answer;
}
