#include "ActionTable.h"

#include "firmware/FirmwareLoads.h"
#include "procedures/GeneralTest.h"
#include "procedures/PowerLineLinkTest.h"
#include "procedures/PowerLineReception.h"
#include "procedures/PowerLineTransmission.h"
#include "procedures/PowerSupplyTest.h"
#include "station/StationActions.h"

namespace {

using enum TActionId;
using enum TResultLabel;

}  // namespace

// Actions whose procedures are not built yet have no handler; their buttons do nothing.
const std::array<ActionInfo, kActionCount> kActionList{{
    {ActExit, "ActExit", "Выход", "", 0, {}, "", ActExitExecute},
    {ActProbe20, "ActProbe20", "Загрузка Probe20", "", 0, {}, "", ActProbe20Execute},
    {ActTPower, "ActTPower", "Источник питания", "", 1, STPower, "STPower", ActTPowerExecute},
    {ActTGeneric, "ActTGeneric", "Общий тест", "", 1, STGeneric, "STGeneric", ActTGenericExecute},
    {ActTKeyboard, "ActTKeyboard", "Клавиатура", "", 1, STKeyboard, "STKeyboard", nullptr},
    {ActTIndication, "ActTIndication", "Индикация", "", 1, STIndication, "STIndication", nullptr},
    {ActTSound, "ActTSound", "Звук", "", 1, STSound, "STSound", nullptr},
    {ActTTrinket, "ActTTrinket", "Брелок", "", 1, STTrinket, "STTrinket", nullptr},
    {ActLineMsg, "ActLineMsg", "Передача сообщений", "", 1, STLineMsg, "STLineMsg", nullptr},
    {ActTLine, "ActTLine", "Телефонная линия", "", 1, STLine, "STLine", nullptr},
    {ActTSensor, "ActTSensor", "Шлейфы", "", 1, STSensor, "STSensor", nullptr},
    {ActTRelay, "ActTRelay", "Реле", "", 1, STRelay, "STRelay", nullptr},
    {ActTNet, "ActTNet", "Связь по сети питания", "", 1, STNet, "STNet", ActTNetExecute},
    {ActTAll, "ActTAll", "Проверить все", "", 0, STAll, "STAll", nullptr},
    {ActPN420, "ActPN420", "Загрузка PN420", "", 0, {}, "", ActPN420Execute},
    {ActRXPNet, "ActRXPNet", "Прием", "Прием по сети", 0, {}, "", ActRXPNetExecute},
    {ActLineAdjust, "ActLineAdjust", "Передача в линию", "", 0, {}, "", nullptr},
    {ActSetup, "ActSetup", "Параметры...", "", 0, {}, "", ActSetupExecute},
    {ActTRPNet, "ActTRPNet", "Передача", "Передача в сеть", 0, {}, "", ActTRPNetExecute},
}};

const ActionInfo& ActionInfoOf(TActionId id)
{
    return kActionList[static_cast<std::size_t>(id)];
}

const ActionInfo* FindAction(std::string_view name)
{
    for (const ActionInfo& info : kActionList)
        if (info.name == name)
            return &info;
    return nullptr;
}

std::string_view ResultLabelName(TResultLabel label)
{
    for (const ActionInfo& info : kActionList)
        if (info.label == label)
            return info.labelName;
    return {};
}
