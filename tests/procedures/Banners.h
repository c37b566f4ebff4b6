#pragma once
// The first log line of every procedure that has one, as the operators know it: six "=",
// the procedure's name, nineteen "=". The tests that tell from the log which procedures
// ran, and in which order, read them here.
#include "core/Actions.h"

#include <map>
#include <string>

inline const std::string& BannerOf(TActionId action)
{
    static const std::map<TActionId, std::string> banners = {
        {TActionId::ActTPower, "======Проверка источника питания==================="},
        {TActionId::ActTGeneric, "======Общий тест==================="},
        {TActionId::ActTKeyboard, "======Проверка клавиатуры==================="},
        {TActionId::ActTIndication, "======Проверка индикации==================="},
        {TActionId::ActTSound, "======Проверка звука==================="},
        {TActionId::ActTTrinket, "======Проверка брелка==================="},
        {TActionId::ActLineMsg, "======Проверка передачи сообщений==================="},
        {TActionId::ActTLine, "======Проверка телефонной линии==================="},
        {TActionId::ActTSensor, "======Проверка шлейфов==================="},
        {TActionId::ActTRelay, "======Проверка реле==================="},
        {TActionId::ActTNet, "======Проверка связи по сети питания==================="},
        {TActionId::ActRXPNet, "======Настройка приема по сети==================="},
        {TActionId::ActLineAdjust, "======Настройка уровня передачи в линию==================="},
        {TActionId::ActTRPNet, "======Настройка передачи по сети==================="},
    };
    return banners.at(action);
}
