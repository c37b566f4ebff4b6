#pragma once
// The window's action list. Its order matters: the check-all sequence walks it and runs
// the actions tagged 1.
#include <array>
#include <cstddef>
#include <string_view>

enum class TActionId {
    ActExit,
    ActProbe20,
    ActTPower,
    ActTGeneric,
    ActTKeyboard,
    ActTIndication,
    ActTSound,
    ActTTrinket,
    ActLineMsg,
    ActTLine,
    ActTSensor,
    ActTRelay,
    ActTNet,
    ActTAll,
    ActPN420,
    ActRXPNet,
    ActLineAdjust,
    ActSetup,
    ActTRPNet,
};

struct ActionInfo {
    TActionId id;
    std::string_view name;
    std::string_view caption;
    std::string_view hint;
    int tag;  // 1 marks the tests the check-all sequence runs
};

inline constexpr std::array<ActionInfo, 19> kActionList{{
    {TActionId::ActExit, "ActExit", "Выход", "", 0},
    {TActionId::ActProbe20, "ActProbe20", "Загрузка Probe20", "", 0},
    {TActionId::ActTPower, "ActTPower", "Источник питания", "", 1},
    {TActionId::ActTGeneric, "ActTGeneric", "Общий тест", "", 1},
    {TActionId::ActTKeyboard, "ActTKeyboard", "Клавиатура", "", 1},
    {TActionId::ActTIndication, "ActTIndication", "Индикация", "", 1},
    {TActionId::ActTSound, "ActTSound", "Звук", "", 1},
    {TActionId::ActTTrinket, "ActTTrinket", "Брелок", "", 1},
    {TActionId::ActLineMsg, "ActLineMsg", "Передача сообщений", "", 1},
    {TActionId::ActTLine, "ActTLine", "Телефонная линия", "", 1},
    {TActionId::ActTSensor, "ActTSensor", "Шлейфы", "", 1},
    {TActionId::ActTRelay, "ActTRelay", "Реле", "", 1},
    {TActionId::ActTNet, "ActTNet", "Связь по сети питания", "", 1},
    {TActionId::ActTAll, "ActTAll", "Проверить все", "", 0},
    {TActionId::ActPN420, "ActPN420", "Загрузка PN420", "", 0},
    {TActionId::ActRXPNet, "ActRXPNet", "Прием", "Прием по сети", 0},
    {TActionId::ActLineAdjust, "ActLineAdjust", "Передача в линию", "", 0},
    {TActionId::ActSetup, "ActSetup", "Параметры...", "", 0},
    {TActionId::ActTRPNet, "ActTRPNet", "Передача", "Передача в сеть", 0},
}};

inline constexpr const ActionInfo& ActionInfoOf(TActionId id)
{
    return kActionList[static_cast<std::size_t>(id)];
}

// The action with the given name ("ActTGeneric"), or nullptr.
const ActionInfo* FindAction(std::string_view name);
