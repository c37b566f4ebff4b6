#pragma once
// The faults a scenario asks of the unit on the wire, and when each one strikes.
#include "sim/unit/UnitScript.h"
#include "sim/unit/UnitSymbols.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where an incoming byte belongs, as the unit sees it.
struct UnitPlace {
    UnitPlaceKind kind = UnitPlaceKind::CommandSymbol;  // never Any
    int index = 1;                                      // from 1
    int exchange = 1;                                   // counted from 1 since switch-on
    std::optional<std::uint16_t> word;                  // the exchange's command word, once known
    int arrival = 0;                                    // which arrival of that word
};

class UnitFaults {
public:
    explicit UnitFaults(const std::vector<UnitFaultRule>& rules);

    // The rules from the next byte on. A rule that was in force already keeps how far it
    // has gone (the bytes or strikes it has used), so setting the same rules again
    // changes nothing.
    void SetRules(const std::vector<UnitFaultRule>& rules);

    // The invalid answer to give in place of any other, while a silent fault holds.
    std::optional<std::uint8_t> Silence(const UnitPlace& place);
    // The wrong answer in place of `right` (a symbol or an end mark), when a fault strikes here.
    std::optional<std::uint8_t> Spoil(const UnitPlace& place, std::uint8_t right);

private:
    struct Rule {
        UnitFaultRule fault;
        int left;              // bytes or strikes still to come; kUnitFaultForever: no end
        bool started = false;  // a silent fault, once it began
    };
    std::vector<Rule> rules_;
};
