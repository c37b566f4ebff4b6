// The unit's switches on the training stand: what a test's operation ends with, a broken
// or shorted sensor loop, what the unit answers to a command and how long it runs, and a
// unit that stops answering on the wire.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

// A result code for the operation (or both operations) of a test: the code the unit
// reports at the end, which the station's log shows in hex. The unit takes it as the
// operation ends, so a code switched while the test runs is the one its end reports.
constexpr SwitchChoice kGeneral[] = {{"норма", ""}, {"код результата", "unit 3D00 result {}"}};
constexpr SwitchChoice kKeyboard[] = {{"норма", ""}, {"код результата", "unit 0D00 result {}\nunit 0D80 result {}"}};
constexpr SwitchChoice kIndication[] = {{"норма", ""}, {"код результата", "unit 1100 result {}"}};
constexpr SwitchChoice kSound[] = {{"норма", ""}, {"код результата", "unit 1900 result {}\nunit 1901 result {}"}};
constexpr SwitchChoice kTrinket[] = {{"норма", ""}, {"код результата", "unit 3514 result {}"}};
constexpr SwitchChoice kLine[] = {{"норма", ""}, {"код результата", "unit 2500 result {}"}};
constexpr SwitchChoice kRelay[] = {{"норма", ""}, {"код результата", "unit 1D00 result {}"}};
// Bit 12 kept after the end: a unit that never noticed its supply switched off.
constexpr SwitchChoice kPower[] = {
    {"норма", ""},
    {"код результата", "unit 3900 result {}"},
    {"флаг питания не снимается", "unit 3900 keep-flag"},
};
constexpr SwitchChoice kVoltage[] = {{"норма", ""}, {"код результата", "unit 4500 result {}\nunit 4501 result {}"}};
constexpr SwitchChoice kSeries[] = {{"норма", ""}, {"код результата", "unit 3110 result {}"}};
constexpr SwitchChoice kLineAdjust[] = {
    {"норма", ""},
    {"код результата",
     "unit 2900 result {}\nunit 2901 result {}\nunit 2902 result {}\nunit 2903 result {}\n"
     "unit 2904 result {}\nunit 2905 result {}\nunit 2906 result {}\nunit 2907 result {}"},
};

// The tests' cyclic operations ("Циклы" ticked) run until the station stops them, so
// their code comes with a cycle that fails after a while; the time is fixed as the
// operation starts, so these act from the next start. (The keyboard's cycles end only
// with "Прервать" or a code: its test never passes in cycles.)
constexpr SwitchChoice kCycles[] = {
    {"норма", ""},
    {"реле: код через 10 с", "unit 1D01 result {} time 10s"},
    {"линия: код через 10 с", "unit 2501 result {} time 10s"},
    {"клавиатура: код через 30 с", "unit 0D01 result {} time 30s\nunit 0D81 result {} time 30s"},
};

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

// What the unit answers to a command, and how long it runs: a refused abort (low byte
// 0), a start refused or answered with another code, an operation that never ends or
// ends early. The number is the time of the telephone relay's operation 4100, in
// seconds: the Telephone-line test wants five full changes of the relay before it ends.
// The positions for 3D00 and 3900 speak of the same words as those tests' result
// switches, so only one of the two can stand in a fault position.
constexpr SwitchChoice kOperation[] = {
    {"норма", ""},
    {"не прекращает операцию", "unit 0900 reply 0000"},
    {"общий тест не запускается (20FE)", "unit 3D00 reply 20FE"},
    {"общий тест: чужой код запуска (4009)", "unit 3D00 reply 4009"},
    {"общий тест не завершается", "unit 3D00 time never"},
    {"питание: запуск без флага (4039)", "unit 3900 reply 4039"},
    {"реле телефона (4100) работает, с", "unit 4100 time {}s"},
};

// The wire: a unit that answers nothing or corrupts every symbol, and faults that strike
// a number of times in a row: the station begins an exchange's phase again at most ten
// times, so eleven strikes end the exchange.
constexpr SwitchChoice kWire[] = {
    {"отвечает", ""},
    {"молчит", "fault silent"},
    {"искажает символы", "fault corrupt always"},
    {"искажает символы, раз подряд", "fault corrupt {}"},
    {"неверная конечная метка, раз подряд", "fault endmark {}"},
    {"конечная метка 0x28", "fault endmark always as 0x28"},
};

// A wire fault in one exchange: by its number since the unit was switched on, or by the
// command it carries.
constexpr SwitchChoice kExchange[] = {
    {"норма", ""},
    {"искажены все символы обмена №", "fault corrupt always exchange {}"},
    {"молчит на общем тесте (3D00)", "fault silent on 3D00"},
    {"искажает статус общего теста (3D00)", "fault corrupt always on 3D00 status 1"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"unit.wire", "Блок (УОО)", "Связь с блоком", kWire, 1, 100, 11, "раз", kActsAtOnce},
    {"unit.exchange", "Блок (УОО)", "Сбой в одном обмене", kExchange, 1, 100'000, 1, "№", kActsAtOnce},
    {"unit.operation", "Блок (УОО)", "Ответ на команду", kOperation, 1, 600, 2, "с", kActsNextCommand},
    {"unit.general", "Блок (УОО)", "Общий тест (3D00)", kGeneral, 1, 255, 251, "код", kActsAtOperationEnd},
    {"unit.keyboard", "Блок (УОО)", "Клавиатура (0D00)", kKeyboard, 1, 255, 251, "код", kActsAtOperationEnd},
    {"unit.indication", "Блок (УОО)", "Индикация (1100)", kIndication, 1, 255, 1, "код", kActsAtOperationEnd},
    {"unit.sound", "Блок (УОО)", "Звук (1900, 1901)", kSound, 1, 255, 1, "код", kActsAtOperationEnd},
    {"unit.trinket", "Блок (УОО)", "Брелок (3514)", kTrinket, 1, 255, 1, "код", kActsAtOperationEnd},
    {"unit.line", "Блок (УОО)", "Телефонная линия (2500)", kLine, 1, 255, 1, "код", kActsAtOperationEnd},
    {"unit.relay", "Блок (УОО)", "Реле (1D00)", kRelay, 1, 255, 246, "код", kActsAtOperationEnd},
    {"unit.power", "Блок (УОО)", "Питание (3900)", kPower, 1, 255, 1, "код", kActsAtOperationEnd},
    {"unit.voltage", "Блок (УОО)", "Напряжение (4500, 4501)", kVoltage, 1, 255, 40, "код", kActsAtOperationEnd},
    {"unit.series", "Блок (УОО)", "Серия сообщений (3110)", kSeries, 1, 255, 1, "код", kActsAtOperationEnd},
    {"unit.line-adjust", "Блок (УОО)", "Регулировка уровня (2900–2907)", kLineAdjust, 1, 255, 1, "код", kActsAtOperationEnd},
    {"unit.cycles", "Блок (УОО)", "Циклы (0D01, 0D81, 1D01, 2501)", kCycles, 1, 255, 1, "код", kActsNextCommand},
    {"unit.loops", "Блок (УОО)", "Шлейфы", kLoops, 0, 0, 0, "", kActsAtOperationEnd},
};

}  // namespace

std::span<const ScenarioSwitch> UnitSwitches()
{
    return kSwitches;
}
