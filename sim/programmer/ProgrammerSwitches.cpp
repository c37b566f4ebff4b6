// The programmer's and the chip's switches on the training stand. The chip's take effect
// as a new unit put on the stand: its memories are prepared anew.
#include "sim/scenario/ScenarioSwitches.h"

namespace {

constexpr SwitchChoice kProgrammer[] = {
    {"подключён", ""},
    {"не отвечает", "programmer silent"},
    {"не подключён", "programmer absent"},
};

constexpr SwitchChoice kEeprom[] = {
    {"настройки клиента", ""},
    {"стёрта", "eeprom erased"},
    {"неверная контрольная сумма", "eeprom bad-checksum"},
};

constexpr SwitchChoice kLock[] = {
    {"снимается стиранием", ""},
    {"держится стираний", "lock survives {}"},
};

// A worn cell that takes no writes, at a place where a load writes what the cell does not
// hold: flash 0x0100 is 0x00 in both demonstration images and blank after the erase;
// EEPROM 0x002C holds the customer's 0x64 where the factory settings have 0x50, so it
// shows when the working load writes those. Only a load with "Проверять запись" ticked
// finds either.
constexpr SwitchChoice kFlashCell[] = {
    {"все ячейки записываются", ""},
    {"0x0100 не записывается", "flash stuck 0x0100"},
};

constexpr SwitchChoice kEepromCell[] = {
    {"все ячейки записываются", ""},
    {"0x002C не записывается", "eeprom stuck 0x002C"},
};

constexpr ScenarioSwitch kSwitches[] = {
    {"programmer.state", "Программатор", "Программатор", kProgrammer, 0, 0, 0, "", kActsAtOnce},
    {"chip.eeprom", "Программатор", "EEPROM микросхемы", kEeprom, 0, 0, 0, "", kActsNewUnit},
    {"chip.lock", "Программатор", "Защита микросхемы", kLock, 1, 100, 2, "раз", kActsNewUnit},
    {"chip.flash-cell", "Программатор", "Запись во флэш-память", kFlashCell, 0, 0, 0, "", kActsNewUnit},
    {"chip.eeprom-cell", "Программатор", "Запись в EEPROM", kEepromCell, 0, 0, 0, "", kActsNewUnit},
};

}  // namespace

std::span<const ScenarioSwitch> ProgrammerSwitches()
{
    return kSwitches;
}
