#pragma once
// The test-run frame: how a functional test of the unit runs from its button to its
// verdict. Prepare, send the start command, show the progress dialog, poll the unit
// until it reports the end or the operator answers, write the verdict.
// Each test is a declaration of the frame's variation points plus what is its own.
#include "core/Shell.h"
#include "station/StationContext.h"

#include <cstdint>
#include <functional>
#include <optional>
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

// The frame's pieces, for the tests that depart from it (the power line, the power
// supply) and for the frame itself.

// Logs the banner and blanks the result label.
void FrameStart(StationContext& ctx, TResultLabel label, const std::string& name);
// The progress dialog shown modeless with its text and caption, the operator's answer
// cleared and the window's messages let through while the test waits.
void ShowProgress(StationContext& ctx, const std::string& text, const std::string& caption);
// The progress dialog hidden and the messages held again.
void HideProgress(StationContext& ctx);
// "Верно", or "Ошибка" with one more failure counted.
void GiveVerdict(StationContext& ctx, TResultLabel label, bool passed);
// Runs `steps` under the frame's error handler: an error of the station's own class hides
// the dialog, stops the pumping, marks the label "Ошибка" and counts it (when there is a
// label: the adjustments have none) and shows the error's message box. `beforeReport`
// runs first then (an output switched back before the box). Returns false when an error
// was handled; errors of other classes pass on.
bool RunUnderFrameHandler(StationContext& ctx, std::optional<TResultLabel> label, const std::function<void()>& steps,
                          const std::function<void()>& beforeReport = {});
// Whether the reply to the start command accepts it, by the frame's accept style.
bool StartAccepted(const TestFrameSpec& frame, std::uint32_t reply);

struct PollOutcome {
    bool passed = false;
    bool aborted = false;  // the operator answered before the unit reported the end
};
// Polls the unit quietly until it reports the end (judged as the frame judges it) or the
// operator answers the dialog (the unit is then aborted, logged).
PollOutcome PollUntilEnd(StationContext& ctx, const TestFrameSpec& frame);

// Runs the frame; returns whether the test passed. Errors of the station's own class
// are shown and count as a failure; others pass on to the caller.
bool RunTestFrame(StationContext& ctx, const TestFrameSpec& frame);
