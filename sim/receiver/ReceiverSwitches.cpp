// The receivers' switches on the training stand.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

constexpr SwitchChoice kReceiver[] = {
    {"подключён", ""},
    {"не подключён", "receiver absent"},
    {"не отвечает", "receiver silent"},
    {"с другим номером", "receiver serial {}"},
};

constexpr SwitchChoice kReception[] = {
    {"норма", ""},
    {"ошибка контрольной суммы", "receiver faulty 12"},
    {"сообщения теряются при затухании", "receiver attenuation lost"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"receiver.state", "Приёмник (УПО)", "Приёмник", kReceiver, 1, 999999, 11, "номер"},
    {"receiver.reception", "Приёмник (УПО)", "Приём сообщений", kReception, 0, 0, 0, ""},
};

}  // namespace

std::span<const ScenarioSwitch> ReceiverSwitches()
{
    return kSwitches;
}
