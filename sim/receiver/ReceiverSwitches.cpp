// The receivers' switches on the training stand.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

// The receivers attached, by serial number; the station looks for the configured one.
constexpr SwitchChoice kReceiver[] = {
    {"подключён", ""},
    {"не подключён", "receiver absent"},
    {"с другим номером", "receiver serial {}"},
    {"два, настроенный вторым", "receiver serial {} configured"},
};

// How the receiver answers the station's requests. The number is the code or the count
// the position names.
constexpr SwitchChoice kReplies[] = {
    {"норма", ""},
    {"не отвечает", "receiver silent"},
    {"ответ на опознание, код", "receiver probe-reply {}"},
    {"ошибка на пуск приёма, код", "receiver error start {}"},
    {"ответ на освобождение сообщения, код", "receiver release-reply {}"},
    {"старые пакеты при открытии, число", "receiver stale {}"},
    {"пуск приёма не отправляется", "receiver unsent start"},
    {"ответ на опознание позже на 300 мс", "receiver late identify 300ms"},
    {"ответ на пуск приёма не приходит", "receiver late start never"},
};

// The messages of the unit's series as the receiver takes them. The number is the
// reception status (12: a checksum error) or the count of messages in a series.
constexpr SwitchChoice kReception[] = {
    {"норма", ""},
    {"все со статусом", "receiver faulty {}"},
    {"второе первой серии со статусом", "receiver faulty {} message 2 series 1"},
    {"при затухании со статусом", "receiver attenuation {}"},
    {"при затухании теряются", "receiver attenuation lost"},
    {"сообщений в серии", "receiver messages {}"},
};

// What else the receiver does around a series. The number is in seconds; the station
// waits 60 s for the receiver to end its operation and 120 s for the line.
constexpr SwitchChoice kBusy[] = {
    {"норма", ""},
    {"занят после серии, с", "receiver busy {}s"},
    {"держит линию, с", "receiver line-busy {}s"},
    {"событие 0x40 через 15 с", "receiver event 0x40 after 15s"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"receiver.state", "Приёмник (УПО)", "Приёмник", kReceiver, 1, 999999, 11, "номер", kActsReceiverClosed},
    {"receiver.replies", "Приёмник (УПО)", "Ответы приёмника", kReplies, 0, 255, 4, "", kActsAtOnce},
    {"receiver.reception", "Приёмник (УПО)", "Приём сообщений", kReception, 0, 255, 12, "", kActsAtOnce},
    {"receiver.busy", "Приёмник (УПО)", "Занятость приёмника", kBusy, 1, 600, 130, "с", kActsAtOnce},
};

}  // namespace

std::span<const ScenarioSwitch> ReceiverSwitches()
{
    return kSwitches;
}
