#include "JournalRow.h"

#include <array>

namespace {

struct KnownAction {
    std::string_view name;
    ActionKind kind;
};

constexpr std::array<KnownAction, 17> kKnownActions = {{
    {"ActTPower", ActionKind::Test},
    {"ActTGeneric", ActionKind::Test},
    {"ActTKeyboard", ActionKind::Test},
    {"ActTIndication", ActionKind::Test},
    {"ActTSound", ActionKind::Test},
    {"ActTTrinket", ActionKind::Test},
    {"ActLineMsg", ActionKind::Test},
    {"ActTLine", ActionKind::Test},
    {"ActTSensor", ActionKind::Test},
    {"ActTRelay", ActionKind::Test},
    {"ActTNet", ActionKind::Test},
    {"ActTAll", ActionKind::CheckAll},
    {"ActProbe20", ActionKind::Load},
    {"ActPN420", ActionKind::Load},
    {"ActRXPNet", ActionKind::Adjustment},
    {"ActLineAdjust", ActionKind::Adjustment},
    {"ActTRPNet", ActionKind::Adjustment},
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

std::optional<Outcome> OutcomeOf(std::string_view verdict)
{
    if (verdict == "Верно" || verdict == "выполнено" || verdict.starts_with("выполнено, "))
        return Outcome::Passed;
    if (verdict == "Ошибка" || verdict == "не выполнено" || verdict.starts_with("не выполнено, "))
        return Outcome::Failed;
    return std::nullopt;
}

ActionKind KindOf(std::string_view action)
{
    for (const KnownAction& known : kKnownActions)
        if (known.name == action)
            return known.kind;
    return ActionKind::Other;
}

int ActionOrder(std::string_view action)
{
    for (std::size_t i = 0; i < kKnownActions.size(); ++i)
        if (kKnownActions[i].name == action)
            return static_cast<int>(i);
    return static_cast<int>(kKnownActions.size());
}

std::string FailureReason(const JournalRow& row)
{
    if (const std::string_view reason = Trimmed(row.reason); !reason.empty())
        return std::string(reason);
    if (const std::string_view error = Trimmed(row.error); !error.empty())
        return std::string(error);
    return "причина не записана";
}
