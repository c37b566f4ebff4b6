// The operator of an unattended run: which answer each dialog gets, and when.
#include "sim/operator/VirtualOperator.h"

#include <gtest/gtest.h>

namespace {

using Kind = OperatorAnswer::Kind;
constexpr std::int64_t kMs = 1'000'000;

TEST(VirtualOperator, ProgressAnswerComesOnceItsTimeHasPassed)
{
    // Answers are used one per showing, in order, and "otherwise" serves once the list is used up.
    // The delay is in milliseconds and counts from the showing.
    OperatorScript script;
    script.progress.answers = {{Kind::Cancel, 3000}, {Kind::Wait, 0}};
    script.progress.otherwise = OperatorAnswer{Kind::Ok, 100};
    VirtualOperator op(script);

    op.ProgressShown(10 * kMs);
    // Wait also stands for "nothing yet". Shown at 10 ms with a delay of 3000 ms, Cancel falls due
    // at 3010 ms exactly.
    EXPECT_EQ(op.ProgressDue(10 * kMs), Kind::Wait);
    EXPECT_EQ(op.ProgressDue(3009 * kMs), Kind::Wait);
    EXPECT_EQ(op.ProgressDue(3010 * kMs), Kind::Cancel);
    EXPECT_EQ(op.ProgressDue(5000 * kMs), Kind::Wait) << "an answer is given once";

    op.ProgressShown(0);  // second showing: the operator lets it run
    // 1000 s is still short of the longest wait, after which even an operator who waits would
    // cancel.
    EXPECT_EQ(op.ProgressDue(1'000'000 * kMs), Kind::Wait);

    op.ProgressShown(0);  // then the fallback for every further showing
    EXPECT_EQ(op.ProgressDue(100 * kMs), Kind::Ok);
    // Each showing starts the delay and the answer anew, so the same fallback can be given again.
    op.ProgressShown(0);
    EXPECT_EQ(op.ProgressDue(100 * kMs), Kind::Ok);
}

TEST(VirtualOperator, WithoutAScriptTheOperatorConfirms)
{
    VirtualOperator op;
    op.ProgressShown(0);
    EXPECT_EQ(op.ProgressDue(1'000'000 * kMs), Kind::Wait);
    EXPECT_EQ(op.ProgressModal().kind, Kind::Wait);
    EXPECT_EQ(op.Instruction(), mrOk);
    EXPECT_EQ(op.Message(TMsgButtons::Ok), mrOk);
    EXPECT_EQ(op.Message(TMsgButtons::YesNo), mrYes);
    EXPECT_EQ(op.Message(TMsgButtons::OkCancel), mrOk);
}

TEST(VirtualOperator, MessageAnswersMapToTheBoxesButtons)
{
    // Where the box lacks the button, the answer falls to what is there: Cancel becomes No in a
    // Yes/No box and Ok in a box with Ok alone, but stays Cancel where that button exists.
    const struct {
        Kind answer;
        TMsgButtons buttons;
        int result;
    } cases[] = {
        {Kind::Yes, TMsgButtons::YesNo, mrYes},     {Kind::No, TMsgButtons::YesNo, mrNo},
        {Kind::Cancel, TMsgButtons::YesNo, mrNo},   {Kind::Cancel, TMsgButtons::OkCancel, mrCancel},
        {Kind::Ok, TMsgButtons::OkCancel, mrOk},    {Kind::Cancel, TMsgButtons::Ok, mrOk},
        {Kind::No, TMsgButtons::YesNoCancel, mrNo}, {Kind::Cancel, TMsgButtons::YesNoCancel, mrCancel},
    };
    for (const auto& c : cases) {
        // A fresh operator for each case, so that the one answer in the list is the one given.
        OperatorScript script;
        script.message.answers = {{c.answer, 0}};
        VirtualOperator op(script);
        EXPECT_EQ(op.Message(c.buttons), c.result) << static_cast<int>(c.answer);
    }
}

TEST(VirtualOperator, InstructionDialogIsAbortedByCancelOrClose)
{
    OperatorScript script;
    // Three dialogs use the answers up in this order; Close counts the same as Cancel.
    script.instruction.answers = {{Kind::Cancel, 0}, {Kind::Close, 0}, {Kind::Ok, 0}};
    VirtualOperator op(script);
    EXPECT_EQ(op.Instruction(), mrCancel);
    EXPECT_EQ(op.Instruction(), mrCancel);
    EXPECT_EQ(op.Instruction(), mrOk);
}

// Nobody else is at the window: an operator who lets the dialog wait still ends an
// operation that has none of its own, with "Прервать", once, after the longest wait.
TEST(VirtualOperator, AWaitEndsWithPrervatAfterTheLongestWait)
{
    OperatorScript waits;
    waits.progress.answers = {{Kind::Wait, 0}};
    const struct {
        const char* what;
        OperatorScript script;
    } cases[] = {{"no script", {}}, {"a scripted wait", waits}};
    // In nanoseconds, like the times the operator is handed.
    constexpr std::int64_t kLongest = VirtualOperator::kLongestWaitMs * kMs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualOperator op(c.script);
        // Shown at 7 ms rather than 0, so a wait counted from the start of the clock would end too
        // early and fail the check one nanosecond before the limit.
        op.ProgressShown(7 * kMs);
        EXPECT_EQ(op.ProgressDue(7 * kMs + kLongest - 1), Kind::Wait);
        EXPECT_EQ(op.ProgressDue(7 * kMs + kLongest), Kind::Cancel);
        // Far past the limit the answer is Wait again, so the caller does not get a second Cancel
        // for the same showing.
        EXPECT_EQ(op.ProgressDue(7 * kMs + 2 * kLongest), Kind::Wait) << "pressed once";
    }
}

}  // namespace
