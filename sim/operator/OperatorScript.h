#pragma once
// The operator's answers, as a scenario gives them: plain queues that the station's shell
// takes from whenever a dialog asks. One answer is taken per showing of a dialog.
#include "core/Shell.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

struct OperatorAnswer {
    enum class Kind : std::uint8_t {
        Wait,    // progress dialog only: no button; the operation runs to its own end
        Ok,
        Cancel,  // "Прервать" in the progress and instruction dialogs, Cancel in a message box
        Close,   // the dialog's close box
        Yes,
        No,
    };
    Kind kind = Kind::Ok;
    // Virtual time after the dialog was shown at which the operator answers; 0: at once.
    std::int64_t afterMs = 0;

    bool operator==(const OperatorAnswer&) const = default;
};

struct OperatorQueue {
    std::deque<OperatorAnswer> answers;       // in order, one per showing
    std::optional<OperatorAnswer> otherwise;  // once the answers are used up; unset: the default
};

struct OperatorScript {
    // The progress dialog, modeless or modal: Wait, Ok, Cancel, Close. Default: Wait.
    OperatorQueue progress;
    // The instruction dialog: Ok, Cancel, Close. Default: Ok.
    OperatorQueue instruction;
    // Message boxes and questions: Ok, Cancel, Yes, No. Default: Ok, or Yes where the box
    // asks yes or no.
    OperatorQueue message;
    // The question for the unit's number before a test-firmware load: the text entered,
    // or nothing for "Отмена". Default, once these are used up: an empty answer.
    std::deque<std::optional<std::string>> unitNumbers;
    // The question which settings block the working-firmware load writes ("settings copy",
    // "settings factory", "settings cancel"; "settings copy 2": the second unit the question
    // offers). Default, once these are used up: cancel.
    std::deque<TSettingsChoice> settings;
};
