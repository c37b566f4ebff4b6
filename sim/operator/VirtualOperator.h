#pragma once
// The scenario's operator: answers the dialogs as the scenario says, one answer per
// showing, each after its time on the station's clock. The window of an unattended run
// and the tests' scripted shell both ask it, so they answer by the same rules.
#include "core/Shell.h"
#include "sim/operator/OperatorScript.h"

#include <cstdint>
#include <optional>
#include <string>

// The button of the progress dialog that an answer presses.
enum class ProgressPress { None, Ok, Cancel, Close };

class VirtualOperator {
public:
    explicit VirtualOperator(OperatorScript script = {}) : script_(std::move(script)) {}

    // The progress dialog came up (modeless): its answer for this showing is taken.
    void ProgressShown(std::int64_t nowNs);
    // The answer that is due now, given once; Wait while none is.
    OperatorAnswer::Kind ProgressDue(std::int64_t nowNs);
    // The answer to a modal showing of the progress dialog.
    OperatorAnswer ProgressModal();
    // How long the scenario's operator lets the progress dialog wait, on the station's
    // clock, before pressing "Прервать": far beyond any test's own end.
    static constexpr std::int64_t kLongestWaitMs = 30 * 60 * 1000;
    // What a due answer presses in the modeless dialog: OK only while it is enabled (not
    // even Enter reaches a disabled OK), "Прервать", the close box, or nothing.
    static ProgressPress PressModeless(OperatorAnswer::Kind kind, bool okEnabled);
    // What an answer presses in the modal dialog, which nobody else would end: waiting
    // and OK press OK where it is enabled, else "Прервать".
    static ProgressPress PressModal(OperatorAnswer::Kind kind, bool okEnabled);

    // Modal result for the instruction dialog.
    int Instruction();
    // Answer to a message box.
    int Message(TMsgButtons buttons);
    // Answer to the question for the unit's number: the text, or nothing for "Отмена".
    std::optional<std::string> UnitNumber();
    // Answer to the question which settings block to write; "Отмена" once the script's
    // answers are used up, as nobody would risk another unit's settings unasked.
    TSettingsChoice WhichSettings();

private:
    static OperatorAnswer Next(OperatorQueue& queue, OperatorAnswer fallback);

    OperatorScript script_;
    OperatorAnswer progress_{OperatorAnswer::Kind::Wait, 0};
    std::int64_t shownAtNs_ = 0;
    bool progressPending_ = false;
};
