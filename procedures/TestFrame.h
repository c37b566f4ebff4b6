#pragma once
// The test-run frame: how a functional test of the unit runs from its button to its
// verdict. Prepare, send the start command, show the progress dialog, poll the unit
// until it reports the end or the operator answers, write the verdict.
// Each test is a declaration of the frame's variation points plus what is its own.
// A test that departs from the frame (two passes, two phases, a loop of its own)
// builds its run from the frame's pieces below, so no test repeats another's steps.
#include "core/Shell.h"
#include "context/StationContext.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

enum class AcceptStyle {
    Silent,   // a start that is not accepted fails the test without a message box
    Raising,  // each failed acceptance condition raises "Неправильный ответ УОО"
};

struct TestFrameSpec {
    // The label that takes the verdict. None for an adjustment: it gives no verdict,
    // writes no label and never counts a failure, not even on an error.
    std::optional<TResultLabel> label;
    std::string name;  // the banner is six "=", the name and nineteen "="
    bool okEnabled = false;
    std::uint16_t startCommand = 0;
    AcceptStyle acceptStyle = AcceptStyle::Silent;
    std::string dialogText;
    std::string dialogCaption;
    bool pumpAfterShow = false;
    std::uint32_t settleWaitMs = 0;
    std::uint32_t pollPauseMs = 50;
    // Logged when the unit ends with result 0; empty: nothing is logged then.
    std::string successText = "Операция завершена успешно";
    // Whether the operator's OK passes the test. Where OK can never mean "seen and
    // good" (the unit measures, not the operator), every answer fails it.
    bool okAnswerPasses = true;
    // Extra condition on the start reply, beyond the running bit and the echoed code
    // (the power-supply test's flag). A reply that fails it is not accepted.
    std::function<bool(std::uint32_t reply)> alsoAccept;
    // Judges a done status; by default result 0 passes and any other code is logged
    // with its text. Returns whether the test passed; a judge that fails the test notes
    // why (FrameNoteFailure), as the journal is to tell it.
    std::function<bool(StationContext&, std::uint32_t status)> judgeDone;
    // Takes the place of the poll loop (a test that watches the stand while the unit
    // works). Returns whether the test passed.
    std::function<bool(StationContext&, const TestFrameSpec&)> watch;
    // What a test does around the frame. `prepare` runs after the quiet abort, before
    // the start command (the stand outputs a test needs, with their settling waits);
    // `cleanup` runs on every way out, errors included, after the error's message box
    // and before the actions are enabled again (the same outputs switched back).
    std::function<void(StationContext&)> prepare;
    std::function<void(StationContext&)> cleanup;
    // Runs on an error of the station's own class, first, before the dialog is hidden and
    // the error's message box shown: a stand output that must not stay on while the box
    // waits for the operator (the power-supply test's load relay).
    std::function<void(StationContext&)> beforeErrorBox;
    // Whether the prologue tells the unit quietly to drop what it runs. The power-line
    // procedures set up the network controller first and leave the unit alone till then.
    bool abortUnitFirst = true;
};

std::string TestBanner(const std::string& name);

// Runs the frame; returns whether the test passed. Errors of the station's own class
// are shown and count as a failure; others pass on to the caller.
bool RunTestFrame(StationContext& ctx, const TestFrameSpec& frame);

// Runs the frame's cleanup when the frame is left, whichever way: also when an error of
// another class passes on to the caller, so no stand output stays switched on. A cleanup
// switches outputs and waits; it raises nothing. A test that builds its run from the
// pieces below holds one over them as the frame does.
class CleanupOnExit {
public:
    CleanupOnExit(StationContext& ctx, const TestFrameSpec& frame) : ctx_(ctx), frame_(frame) {}
    CleanupOnExit(const CleanupOnExit&) = delete;
    CleanupOnExit& operator=(const CleanupOnExit&) = delete;
    ~CleanupOnExit()
    {
        if (frame_.cleanup)
            frame_.cleanup(ctx_);
    }

private:
    StationContext& ctx_;
    const TestFrameSpec& frame_;
};

// The frame's pieces, in the order the frame runs them.

// OK enabled as the test says, no answer yet.
void FrameBegin(StationContext& ctx, const TestFrameSpec& frame);
// Runs `body` under the frame's error handler and writes the verdict it returns (or
// the error's: dialog hidden, pump flag cleared, "Ошибка", one more failure, message box).
bool FrameGuarded(StationContext& ctx, const TestFrameSpec& frame, const std::function<bool()>& body);
// The banner, the label blanked, the unit told quietly to drop what it runs (unless the
// test says otherwise).
void FramePrologue(StationContext& ctx, const TestFrameSpec& frame);
// Sends the start command, logged; whether the unit accepted it (the raising style
// raises instead of refusing). A refusal is noted as the operation's failure.
bool FrameStart(StationContext& ctx, const TestFrameSpec& frame);
// Whether a start reply is accepted, by the frame's style.
bool FrameAccepts(const TestFrameSpec& frame, std::uint32_t reply);
// The progress dialog with the test's text and caption, shown while the unit is polled.
void FrameShowDialog(StationContext& ctx, const TestFrameSpec& frame);
// Polls the unit until it reports the end or the operator answers; whether it passed.
bool FramePoll(StationContext& ctx, const TestFrameSpec& frame);
// The unit reported the end: logs the result, notes it, and returns whether the test passed.
bool FrameJudgeDone(StationContext& ctx, const TestFrameSpec& frame, std::uint32_t status);
// The operator answered: the unit's operation is aborted, logged; whether it passed. An
// answer that fails it is noted as the operation's failure ("Операция прекращена").
bool FrameAnswer(StationContext& ctx, const TestFrameSpec& frame);
// Hides the progress dialog; the pump flag is cleared unless the test goes on pumping.
void FrameHideDialog(StationContext& ctx, bool keepPumping = false);

// What the verdict journal is told of a test's operations. The first of them that failed
// gives the record its reason and the unit's result code (none when the unit did not end
// that operation); until one has failed, each end the unit reported gives the code. So a
// test of several phases is recorded by the phase that failed it, not by how its last
// phase went. The frame's pieces above note what they judge; a test notes what it judges
// itself.
void FrameNoteEnd(StationContext& ctx, std::uint32_t result);
void FrameNoteFailure(StationContext& ctx, const std::string& reason, std::optional<int> resultCode);
// Whether an operation of the test has failed already (its reason is noted).
bool FrameFailureNoted(const StationContext& ctx);
