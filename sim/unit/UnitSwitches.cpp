// The unit's switches on the training stand: what a test's operation ends with, a broken
// or shorted sensor loop, and a unit that stops answering on the wire.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

// A result code for the operation (or both operations) of a test: the code the unit
// reports at the end, which the station's log shows in hex.
constexpr SwitchChoice kGeneral[] = {{"норма", ""}, {"код результата", "unit 3D00 result {}"}};
constexpr SwitchChoice kKeyboard[] = {{"норма", ""}, {"код результата", "unit 0D00 result {}\nunit 0D80 result {}"}};
constexpr SwitchChoice kIndication[] = {{"норма", ""}, {"код результата", "unit 1100 result {}"}};
constexpr SwitchChoice kSound[] = {{"норма", ""}, {"код результата", "unit 1900 result {}\nunit 1901 result {}"}};
constexpr SwitchChoice kTrinket[] = {{"норма", ""}, {"код результата", "unit 3514 result {}"}};
constexpr SwitchChoice kLine[] = {{"норма", ""}, {"код результата", "unit 2500 result {}"}};
constexpr SwitchChoice kRelay[] = {{"норма", ""}, {"код результата", "unit 1D00 result {}"}};
constexpr SwitchChoice kPower[] = {{"норма", ""}, {"код результата", "unit 3900 result {}"}};
constexpr SwitchChoice kVoltage[] = {{"норма", ""}, {"код результата", "unit 4500 result {}\nunit 4501 result {}"}};
constexpr SwitchChoice kSeries[] = {{"норма", ""}, {"код результата", "unit 3110 result {}"}};

// A loop's fault as the unit measures it in each phase: broken, it reads above its
// maximum (bit 4 + i) at 0 Ohm and at 2.2 kOhm; shorted, below its minimum (bit i).
constexpr SwitchChoice kLoops[] = {
    {"норма", ""},
    {"обрыв шлейфа 1", "unit 1500 result 16\nunit 1501 result 16\nunit 1502 result 16\nunit 1503 result 16"},
    {"обрыв шлейфа 2", "unit 1500 result 32\nunit 1501 result 32\nunit 1502 result 32\nunit 1503 result 32"},
    {"обрыв шлейфа 3", "unit 1500 result 64\nunit 1501 result 64\nunit 1502 result 64\nunit 1503 result 64"},
    {"обрыв шлейфа 4", "unit 1500 result 128\nunit 1501 result 128\nunit 1502 result 128\nunit 1503 result 128"},
    {"замыкание шлейфа 1", "unit 1500 result 1\nunit 1501 result 1\nunit 1502 result 1\nunit 1503 result 1"},
    {"замыкание шлейфа 2", "unit 1500 result 2\nunit 1501 result 2\nunit 1502 result 2\nunit 1503 result 2"},
    {"замыкание шлейфа 3", "unit 1500 result 4\nunit 1501 result 4\nunit 1502 result 4\nunit 1503 result 4"},
    {"замыкание шлейфа 4", "unit 1500 result 8\nunit 1501 result 8\nunit 1502 result 8\nunit 1503 result 8"},
};

constexpr SwitchChoice kWire[] = {
    {"отвечает", ""},
    {"молчит", "fault silent"},
    {"искажает символы", "fault corrupt always"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"unit.wire", "Блок (УОО)", "Связь с блоком", kWire, 0, 0, 0, ""},
    {"unit.general", "Блок (УОО)", "Общий тест (3D00)", kGeneral, 1, 255, 251, "код"},
    {"unit.keyboard", "Блок (УОО)", "Клавиатура (0D00)", kKeyboard, 1, 255, 251, "код"},
    {"unit.indication", "Блок (УОО)", "Индикация (1100)", kIndication, 1, 255, 1, "код"},
    {"unit.sound", "Блок (УОО)", "Звук (1900, 1901)", kSound, 1, 255, 1, "код"},
    {"unit.trinket", "Блок (УОО)", "Брелок (3514)", kTrinket, 1, 255, 1, "код"},
    {"unit.line", "Блок (УОО)", "Телефонная линия (2500)", kLine, 1, 255, 1, "код"},
    {"unit.relay", "Блок (УОО)", "Реле (1D00)", kRelay, 1, 255, 246, "код"},
    {"unit.power", "Блок (УОО)", "Питание (3900)", kPower, 1, 255, 1, "код"},
    {"unit.voltage", "Блок (УОО)", "Напряжение (4500, 4501)", kVoltage, 1, 255, 40, "код"},
    {"unit.series", "Блок (УОО)", "Серия сообщений (3110)", kSeries, 1, 255, 1, "код"},
    {"unit.loops", "Блок (УОО)", "Шлейфы", kLoops, 0, 0, 0, ""},
};

}  // namespace

std::span<const ScenarioSwitch> UnitSwitches()
{
    return kSwitches;
}
