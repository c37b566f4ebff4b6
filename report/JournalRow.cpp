/*
 * Turns the words of a journal record into what the figures count by: pass or fail, the kind of
 * action, its place in the tables, and a reason for a failure. The functions keep no state. KindOf
 * and ActionOrder read the same table, kKnownActions, so an action has its kind and its place from
 * one entry. Words are compared byte for byte: another case or a stray blank makes another word.
 */
#include "JournalRow.h"

#include <array>

namespace {

struct KnownAction {
    std::string_view name;
    RecordKind kind;
};

// The index of an entry is its place in the report. The size must match the list: a spare entry
// would have an empty name and the kind Test, and so match an empty action.
constexpr std::array<KnownAction, 17> kKnownActions = {{
    {"ActTPower", RecordKind::Test},
    {"ActTGeneric", RecordKind::Test},
    {"ActTKeyboard", RecordKind::Test},
    {"ActTIndication", RecordKind::Test},
    {"ActTSound", RecordKind::Test},
    {"ActTTrinket", RecordKind::Test},
    {"ActLineMsg", RecordKind::Test},
    {"ActTLine", RecordKind::Test},
    {"ActTSensor", RecordKind::Test},
    {"ActTRelay", RecordKind::Test},
    {"ActTNet", RecordKind::Test},
    {"ActTAll", RecordKind::CheckAll},
    {"ActProbe20", RecordKind::Load},
    {"ActPN420", RecordKind::Load},
    {"ActRXPNet", RecordKind::Adjustment},
    {"ActLineAdjust", RecordKind::Adjustment},
    {"ActTRPNet", RecordKind::Adjustment},
}};

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<RowOutcome> OutcomeOf(std::string_view verdict)
{
    // Without a comma, find gives npos and the word is the whole verdict. "выполнено, копия EEPROM
    // не сохранена" gives the word "выполнено" with a note: Failed here, yet loaded for
    // FirmwareLoaded.
    const std::string_view word = verdict.substr(0, verdict.find(", "));
    const bool noted = word.size() != verdict.size();
    if (word == "Верно" || word == "выполнено")
        return noted ? RowOutcome::Failed : RowOutcome::Passed;
    if (word == "Ошибка" || word == "не выполнено")
        return RowOutcome::Failed;
    return std::nullopt;
}

bool FirmwareLoaded(std::string_view verdict)
{
    return verdict == "выполнено" || verdict.starts_with("выполнено, ");
}

RecordKind KindOf(std::string_view action)
{
    for (const KnownAction& known : kKnownActions)
        if (known.name == action)
            return known.kind;
    return RecordKind::Other;
}

int ActionOrder(std::string_view action)
{
    for (std::size_t i = 0; i < kKnownActions.size(); ++i)
        if (kKnownActions[i].name == action)
            return static_cast<int>(i);
    // One past the last index (17), shared by all unknown actions.
    return static_cast<int>(kKnownActions.size());
}

std::string FailureReason(const JournalRow& row)
{
    // A reason of blanks alone counts as none.
    if (const std::string_view reason = Trimmed(row.reason); !reason.empty())
        return std::string(reason);
    if (const std::string_view error = Trimmed(row.error); !error.empty())
        return std::string(error);
    return "причина не записана";
}
