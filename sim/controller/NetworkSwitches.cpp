// The network controller's, the power line's and the unit's supply's switches on the
// training stand.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

// The controller itself. The number is its version byte, which the station only logs.
constexpr SwitchChoice kController[] = {
    {"отвечает", ""},
    {"молчит", "network silent"},
    {"не подтверждает кадры", "network no-ack"},
    {"не подтверждает чтение состояния", "network no-ack status"},
    {"не подтверждает приём слова", "network no-ack acknowledge"},
    {"неверная длина принятого слова", "network wrong-length"},
    {"ответ блока 0000", "network answer 0000"},
    {"версия", "network version {}"},
};

// The power-line link test fails with more than 10 of its 50 answers lost: 30 % loses 15.
constexpr SwitchChoice kLosses[] = {
    {"нет", ""},
    {"доля ответов, %", "network lose share {}%"},
    {"все после запроса №", "network lose after {}"},
    {"каждый N-й ответ", "network lose every {}"},
};

// The attenuation is in for 30 of the link test's 50 requests: 40 % of them is 12 lost.
constexpr SwitchChoice kAttenuation[] = {
    {"нет", ""},
    {"доля запросов", "network attenuation {}%"},
};

// The operator at the unit's supply in the power-supply test of revision 5: the unit's
// 3900 runs 15 s, so a supply switched off later than that is never seen.
constexpr SwitchChoice kSupply[] = {
    {"выключает и включает через 3 с", ""},
    {"не выключает", "network supply never"},
    {"выключает через, с", "network supply off-after {}s"},
    {"не включает снова", "network supply on-after never"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"network.controller", "Сетевой контроллер", "Контроллер", kController, 0, 255, 200, "", kActsAtOnce},
    {"network.losses", "Сетевой контроллер", "Потери на линии", kLosses, 1, 100, 30, "", kActsAtOnce},
    {"network.attenuation", "Сетевой контроллер", "Потери при ослаблении", kAttenuation, 1, 100, 40, "%", kActsAtOnce},
    {"network.supply", "Сетевой контроллер", "Питание блока (оператор)", kSupply, 1, 600, 20, "с", kActsNextSupplyCheck},
};

}  // namespace

std::span<const ScenarioSwitch> NetworkSwitches()
{
    return kSwitches;
}
