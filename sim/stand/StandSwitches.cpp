// The stand's switches on the training stand: the unit's two outputs that the stand reads.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

constexpr SwitchChoice kInd[] = {
    {"мигает", ""},
    {"залип в 1", "stand ind stuck high"},
    {"залип в 0", "stand ind stuck low"},
};

constexpr SwitchChoice kRelay[] = {
    {"работает", ""},
    {"залипло в 1", "stand relay stuck high"},
    {"залипло в 0", "stand relay stuck low"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"stand.ind", "Стенд", "Выход IND блока", kInd, 0, 0, 0, ""},
    {"stand.relay", "Стенд", "Реле телефонной линии", kRelay, 0, 0, 0, ""},
};

}  // namespace

std::span<const ScenarioSwitch> StandSwitches()
{
    return kSwitches;
}
