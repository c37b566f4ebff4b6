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

constexpr ScenarioSwitch kSwitches[] = {
    {"programmer.state", "Программатор", "Программатор", kProgrammer, 0, 0, 0, ""},
    {"chip.eeprom", "Программатор", "EEPROM микросхемы", kEeprom, 0, 0, 0, ""},
    {"chip.lock", "Программатор", "Защита микросхемы", kLock, 1, 100, 1, "раз"},
};

}  // namespace

std::span<const ScenarioSwitch> ProgrammerSwitches()
{
    return kSwitches;
}
