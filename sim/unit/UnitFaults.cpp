/*
 * Decides, byte by byte, whether the unit's answer is replaced by a faulty one and by which.
 * Silence and Spoil go through the rules in order, the first that strikes gives the answer, and a
 * strike uses up that rule's count. Both change the shared rule state, so asking twice about one
 * byte can spend two strikes.
 */
#include "UnitFaults.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kNoSymbol = 0xFF;   // MISO held high: what a unit without firmware gives
constexpr std::uint8_t kWrongMark = 0xEB;  // a valid symbol (3), but not the end mark

bool Matches(const UnitFaultRule& f, const UnitPlace& p)
{
    if (f.exchange != 0 && f.exchange != p.exchange)
        return false;
    // An unknown command word compares unequal to a rule's word, so such a rule cannot match until
    // the word is in.
    if (f.word && (p.word != f.word || (f.occurrence != 0 && f.occurrence != p.arrival)))
        return false;
    if (f.place != UnitPlaceKind::Any && f.place != p.kind)
        return false;
    return f.index == 0 || f.index == p.index;
}

bool IsSymbolPlace(UnitPlaceKind kind)
{
    return kind == UnitPlaceKind::CommandSymbol || kind == UnitPlaceKind::StatusSymbol;
}

// Takes one byte or strike from the rule; false when it has none left.
bool Take(int& left)
{
    if (left == 0)
        return false;
    // A negative count passes both tests and is never lowered, which makes it endless.
    if (left > 0)
        --left;
    return true;
}

}  // namespace

UnitFaults::UnitFaults(const std::vector<UnitFaultRule>& rules)
{
    SetRules(rules);
}

void UnitFaults::SetRules(const std::vector<UnitFaultRule>& rules)
{
    std::vector<Rule> old = std::move(rules_);
    rules_.clear();
    for (const UnitFaultRule& f : rules) {
        // Equality covers the scenario line too, so the same fault moved to another line starts
        // afresh.
        const auto same = std::find_if(old.begin(), old.end(), [&f](const Rule& r) { return r.fault == f; });
        if (same != old.end()) {
            rules_.push_back(*same);
            // Each old rule is handed on once, so two identical rules keep separate counts.
            old.erase(same);
        } else {
            rules_.push_back({f, f.count < 0 ? kUnitFaultForever : f.count});
        }
    }
}

std::optional<std::uint8_t> UnitFaults::Silence(const UnitPlace& place)
{
    for (Rule& r : rules_) {
        if (r.fault.kind != UnitFaultKind::Silent)
            continue;
        // Only the start depends on the place: with count 3, the matching byte and the next two
        // asked about are silenced wherever they fall. The flag stays set, so a used-up rule does
        // not begin again.
        if (!r.started && Matches(r.fault, place))
            r.started = true;
        if (r.started && Take(r.left))
            return r.fault.byte.value_or(kNoSymbol);
    }
    return std::nullopt;
}

std::optional<std::uint8_t> UnitFaults::Spoil(const UnitPlace& place, std::uint8_t right)
{
    const bool symbol = IsSymbolPlace(place.kind);
    for (Rule& r : rules_) {
        const UnitFaultKind kind = r.fault.kind;
        // Corrupt applies to symbols and WrongEndMark to marks, even when the rule's place is Any.
        if (kind == UnitFaultKind::Silent || (kind == UnitFaultKind::Corrupt) != symbol)
            continue;
        // The match comes first, so bytes elsewhere cost no strike.
        if (!Matches(r.fault, place) || !Take(r.left))
            continue;
        if (kind == UnitFaultKind::Corrupt)
            return r.fault.byte.value_or(CorruptedSymbol(right));
        return r.fault.byte.value_or(kWrongMark);
    }
    return std::nullopt;
}
