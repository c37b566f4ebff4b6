/*
 * Holds the constant table of actions and three ways to look into it: by id, by name and by result
 * label. The lookup by id uses the row's position, while the other two search from the top and
 * stop at the first match. What they return refers to the table itself, so nothing has to be
 * freed.
 */
#include "ActionTable.h"

#include "firmware/FirmwareLoads.h"
#include "procedures/CheckAll.h"
#include "procedures/GeneralTest.h"
#include "procedures/IndicationTest.h"
#include "procedures/KeyboardTest.h"
#include "procedures/LineAdjust.h"
#include "procedures/LineMsgTest.h"
#include "procedures/LineTest.h"
#include "procedures/PowerLineLinkTest.h"
#include "procedures/PowerLineReception.h"
#include "procedures/PowerLineTransmission.h"
#include "procedures/PowerSupplyTest.h"
#include "procedures/RelayTest.h"
#include "procedures/SensorTest.h"
#include "procedures/SoundTest.h"
#include "procedures/TrinketTest.h"
#include "station/DeviceCheck.h"
#include "station/StationActions.h"

namespace {

using enum TActionId;
using enum TResultLabel;
using enum ActionKind;

}  // namespace

// One row per action, in the order of TActionId; every test, adjustment and load has its handler.
const std::array<ActionInfo, kActionCount> kActionList{{
    {ActExit, "ActExit", "Выход", "", 0, {}, "", ActExitExecute},
    {ActProbe20, "ActProbe20", "Загрузка Probe20", "", 0, {}, "", ActProbe20Execute, Load},
    {ActTPower, "ActTPower", "Источник питания", "", 1, STPower, "STPower", ActTPowerExecute, Test},
    {ActTGeneric, "ActTGeneric", "Общий тест", "", 1, STGeneric, "STGeneric", ActTGenericExecute, Test},
    {ActTKeyboard, "ActTKeyboard", "Клавиатура", "", 1, STKeyboard, "STKeyboard", ActTKeyboardExecute, Test},
    {ActTIndication, "ActTIndication", "Индикация", "", 1, STIndication, "STIndication", ActTIndicationExecute, Test},
    {ActTSound, "ActTSound", "Звук", "", 1, STSound, "STSound", ActTSoundExecute, Test},
    {ActTTrinket, "ActTTrinket", "Брелок", "", 1, STTrinket, "STTrinket", ActTTrinketExecute, Test},
    {ActLineMsg, "ActLineMsg", "Передача сообщений", "", 1, STLineMsg, "STLineMsg", ActLineMsgExecute, Test},
    {ActTLine, "ActTLine", "Телефонная линия", "", 1, STLine, "STLine", ActTLineExecute, Test},
    {ActTSensor, "ActTSensor", "Шлейфы", "", 1, STSensor, "STSensor", ActTSensorExecute, Test},
    {ActTRelay, "ActTRelay", "Реле", "", 1, STRelay, "STRelay", ActTRelayExecute, Test},
    {ActTNet, "ActTNet", "Связь по сети питания", "", 1, STNet, "STNet", ActTNetExecute, Test},
    {ActTAll, "ActTAll", "Проверить все", "", 0, STAll, "STAll", ActTAllExecute, Test},
    {ActPN420, "ActPN420", "Загрузка PN420", "", 0, {}, "", ActPN420Execute, Load},
    {ActRXPNet, "ActRXPNet", "Прием", "Прием по сети", 0, {}, "", ActRXPNetExecute, Adjustment},
    {ActLineAdjust, "ActLineAdjust", "Передача в линию", "", 0, {}, "", ActLineAdjustExecute, Adjustment},
    {ActSetup, "ActSetup", "Параметры...", "", 0, {}, "", ActSetupExecute},
    {ActTRPNet, "ActTRPNet", "Передача", "Передача в сеть", 0, {}, "", ActTRPNetExecute, Adjustment},
    {ActDeviceCheck, "ActDeviceCheck", "Проверка устройств", "", 0, {}, "", ActDeviceCheckExecute},
}};

// Takes the id's numeric value as the row index, so the rows must stand in the order of TActionId.
// With two rows swapped, each of the two ids would get the other's caption and handler. There is
// no range check: the id must be one that has a row.
const ActionInfo& ActionInfoOf(TActionId id)
{
    return kActionList[static_cast<std::size_t>(id)];
}

// Compares the whole name, case included: "ActTLine" finds its row, "acttline" and "ActT" do not.
// Callers must test the result before using it.
const ActionInfo* FindAction(std::string_view name)
{
    for (const ActionInfo& info : kActionList)
        if (info.name == name)
            return &info;
    return nullptr;
}

// Finds the name through the row that carries the label, so a label has a name here only once an
// action uses it. STNet, for example, is reached at the ActTNet row and gives "STNet".
std::string_view ResultLabelName(TResultLabel label)
{
    for (const ActionInfo& info : kActionList)
        if (info.label == label)
            return info.labelName;
    // A label that no row carries gives an empty view, not an error.
    return {};
}
