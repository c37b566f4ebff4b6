/*
 * Turns an operator's script into dialog results. Each showing takes one answer from its queue,
 * then the queue's standing answer once the queue is empty, then a built-in one. A modeless
 * progress answer is held back, so ProgressShown has to come before the ProgressDue polls.
 */
#include "UnattendedOperator.h"

using Kind = OperatorAnswer::Kind;

OperatorAnswer UnattendedOperator::Next(OperatorQueue& queue, OperatorAnswer fallback)
{
    if (!queue.answers.empty()) {
        const OperatorAnswer answer = queue.answers.front();
        queue.answers.pop_front();
        return answer;
    }
    return queue.otherwise.value_or(fallback);
}

void UnattendedOperator::ProgressShown(std::int64_t nowNs)
{
    progress_ = Next(script_.progress, {Kind::Wait, 0});
    shownAtNs_ = nowNs;
    progressPending_ = progress_.kind != Kind::Wait;
}

Kind UnattendedOperator::ProgressDue(std::int64_t nowNs)
{
    // With afterMs at 5 the answer comes due 5,000,000 ns after the showing; clearing the flag
    // keeps later polls at Wait.
    if (!progressPending_ || nowNs - shownAtNs_ < progress_.afterMs * 1'000'000)
        return Kind::Wait;
    progressPending_ = false;
    return progress_.kind;
}

OperatorAnswer UnattendedOperator::ProgressModal()
{
    return Next(script_.progress, {Kind::Wait, 0});
}

int UnattendedOperator::Instruction()
{
    const OperatorAnswer answer = Next(script_.instruction, {Kind::Ok, 0});
    return answer.kind == Kind::Ok || answer.kind == Kind::Yes ? mrOk : mrCancel;
}

int UnattendedOperator::Message(TMsgButtons buttons)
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
        // Closing a box without a Cancel button still needs a result: YesNo gives mrNo, a lone Ok
        // gives mrOk.
        return buttons == TMsgButtons::Ok ? mrOk : buttons == TMsgButtons::YesNo ? mrNo : mrCancel;
    case Kind::Ok:
    case Kind::Wait:
        break;
    }
    return asks ? mrYes : mrOk;
}
