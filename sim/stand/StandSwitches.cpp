// The stand's switches on the training stand: the unit's two outputs that the stand reads.
// An output may have one line, so its level and its rate are positions of one switch.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

// The Indication test wants a fall of IND within six readings of 200 ms and three falls
// before the unit ends 1100 (15 s): IND that stops after any number of falls up to ten, or
// holds a level for more than 1.2 s, fails it.
constexpr SwitchChoice kInd[] = {
    {"мигает", ""},
    {"залип в 1", "stand ind stuck high"},
    {"залип в 0", "stand ind stuck low"},
    {"гаснет после падений, раз", "stand ind falls {}"},
    {"горит после подъёмов, раз", "stand ind rises {}"},
    {"медленно, 1,5 с на уровень", "stand ind high 1500ms low 1500ms"},
    {"медленно, с 0, 1,5 с на уровень", "stand ind start low high 1500ms low 1500ms"},
};

// The Telephone-line test wants five full changes of the relay, each edge within 2.5 s:
// a relay that stops after at most four falls or rises, or holds a level longer, fails it.
constexpr SwitchChoice kRelay[] = {
    {"работает", ""},
    {"залипло в 1", "stand relay stuck high"},
    {"залипло в 0", "stand relay stuck low"},
    {"отпускается после падений, раз", "stand relay falls {}"},
    {"держится после подъёмов, раз", "stand relay rises {}"},
    {"медленно, 3 с на уровень", "stand relay high 3s low 3s"},
    {"медленно, замкнуто с начала, 3 с на уровень", "stand relay start high high 3s low 3s"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"stand.ind", "Стенд", "Выход IND блока", kInd, 1, 10, 2, "раз", kActsAtOnce},
    {"stand.relay", "Стенд", "Реле телефонной линии", kRelay, 1, 4, 2, "раз", kActsAtOnce},
};

}  // namespace

std::span<const ScenarioSwitch> StandSwitches()
{
    return kSwitches;
}
