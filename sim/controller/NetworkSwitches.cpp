// The network controller's and the power line's switches on the training stand.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

constexpr SwitchChoice kController[] = {
    {"отвечает", ""},
    {"молчит", "network silent"},
};

constexpr SwitchChoice kLosses[] = {
    {"нет", ""},
    {"доля ответов, %", "network lose share {}%"},
    {"все после запроса №", "network lose after {}"},
};

constexpr SwitchChoice kAttenuation[] = {
    {"нет", ""},
    {"доля запросов", "network attenuation {}%"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"network.controller", "Сетевой контроллер", "Контроллер", kController, 0, 0, 0, ""},
    {"network.losses", "Сетевой контроллер", "Потери на линии", kLosses, 1, 100, 30, ""},
    {"network.attenuation", "Сетевой контроллер", "Потери при ослаблении", kAttenuation, 1, 100, 30, "%"},
};

}  // namespace

std::span<const ScenarioSwitch> NetworkSwitches()
{
    return kSwitches;
}
