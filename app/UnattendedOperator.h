#pragma once
// The operator of an unattended run: answers the dialogs as the scenario says, one
// answer per showing, each after its time on the station's clock.
#include "core/Shell.h"
#include "sim/operator/OperatorScript.h"

#include <cstdint>

class UnattendedOperator {
public:
    explicit UnattendedOperator(OperatorScript script = {}) : script_(std::move(script)) {}

    // The progress dialog came up (modeless): its answer for this showing is taken.
    void ProgressShown(std::int64_t nowNs);
    // The answer that is due now, given once; Wait while none is.
    OperatorAnswer::Kind ProgressDue(std::int64_t nowNs);
    // The answer to a modal showing of the progress dialog.
    OperatorAnswer ProgressModal();
    // Modal result for the instruction dialog.
    int Instruction();
    // Answer to a message box.
    int Message(TMsgButtons buttons);

private:
    static OperatorAnswer Next(OperatorQueue& queue, OperatorAnswer fallback);

    OperatorScript script_;
    OperatorAnswer progress_{OperatorAnswer::Kind::Wait, 0};
    std::int64_t shownAtNs_ = 0;
    bool progressPending_ = false;
};
