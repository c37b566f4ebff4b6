#pragma once
// The test-run frame: how a functional test of the unit runs from its button to its
// verdict. Prepare, send the start command, show the progress dialog, poll the unit
// until it reports the end or the operator answers, write the verdict.
// Each test is a declaration of the frame's variation points plus what is its own.
#include "core/Shell.h"
#include "station/StationContext.h"

#include <cstdint>
#include <functional>
#include <string>

enum class AcceptStyle {
    Silent,   // a start that is not accepted fails the test without a message box
    Raising,  // each failed acceptance condition raises "Неправильный ответ УОО"
};

struct TestFrameSpec {
    TResultLabel label;
    std::string name;  // the banner is six "=", the name and nineteen "="
    bool okEnabled = false;
    std::uint16_t startCommand = 0;
    AcceptStyle acceptStyle = AcceptStyle::Silent;
    std::string dialogText;
    std::string dialogCaption;
    bool pumpAfterShow = false;
    std::uint32_t settleWaitMs = 0;
    std::uint32_t pollPauseMs = 50;
    std::string successText = "Операция завершена успешно";
    // Extra condition on the start reply, beyond the running bit and the echoed code
    // (the power-supply test's flag). A reply that fails it is not accepted.
    std::function<bool(std::uint32_t reply)> alsoAccept;
    // Judges a done status; by default result 0 passes and any other code is logged
    // with its text. Returns whether the test passed.
    std::function<bool(StationContext&, std::uint32_t status)> judgeDone;
    // What a test does around the frame. `prepare` runs after the quiet abort, before
    // the start command (the stand outputs a test needs, with their settling waits);
    // `cleanup` runs on every way out, errors included, after the error's message box
    // and before the actions are enabled again (the same outputs switched back).
    std::function<void(StationContext&)> prepare;
    std::function<void(StationContext&)> cleanup;
};

std::string TestBanner(const std::string& name);

class StationError;

// The frame's pieces, for a test that runs a loop of its own around them.
// Step 1: OK enabled or not, the operator's answer cleared.
void FramePrologue(StationContext& ctx, bool okEnabled);
// Whether the start reply is accepted; in the raising style a refusal raises.
bool FrameStartAccepted(const TestFrameSpec& frame, std::uint32_t reply);
// Shows the progress dialog modeless with its text and caption; the pump flag is set
// and the operator's answer cleared.
void FrameShowDialog(StationContext& ctx, const std::string& text, const std::string& caption);
// "Верно", or "Ошибка" and one more failure counted.
void FrameVerdict(StationContext& ctx, TResultLabel label, bool passed);
// The error handler: the dialog hidden, the pump flag cleared, then closeOwn (what the
// test itself holds open, closed before the operator sees the message), the label
// "Ошибка", one more failure, and the message box.
void FrameHandleError(StationContext& ctx, TResultLabel label, const StationError& error,
                      const std::function<void()>& closeOwn = {});

// Runs the frame; returns whether the test passed. Errors of the station's own class
// are shown and count as a failure; others pass on to the caller.
bool RunTestFrame(StationContext& ctx, const TestFrameSpec& frame);
