#include "RecordingShell.h"

#include <string_view>

namespace {

// The lines the station writes on its way, whatever the outcome: none of them says why
// something failed. A line starting with one of these is passed over.
constexpr std::string_view kProgressLines[] = {
    "===",                          // banners: "======Общий тест===================", "===Загружаю ..."
    "Посылаю команду ",
    "Выполняется команда ",
    "Команда выполнена",
    "Операция завершена успешно",
    "Проверка 0 Ом завершена успешно",     // the sensor-loop test's two phases
    "Проверка 2.2 кОм завершена успешно",
    "Включаю ослабление",
    "Всего послано ",
    "Подготавливаю ",
    "Начинаю прием ",
    "Жду завершения операции УПО",
    "УПО закрыто",
    "Открыл УПО",
    "Смотрю устройство ",
    "Серийный номер УПО ",
    "Записываю в Reg",
    "Очистка УПО",
    "Принял  сообщение",
    "Версия сетевого контроллера ",
    "Сетевой контроллер настроен",
    "Связь с УОО установлена",
    "Номер УОО: ",
};

}  // namespace

bool RecordingShell::IsProgressLine(const std::string& line)
{
    for (const std::string_view start : kProgressLines)
        if (line.starts_with(start))
            return true;
    return false;
}

void RecordingShell::LogLine(const std::string& text)
{
    window_.LogLine(text);
    dayLog_.Append(text);
    if (!text.empty() && !IsProgressLine(text))
        lastToldLine_ = text;
}

int RecordingShell::MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                               TMsgButtons buttons)
{
    if (icon == TMsgIcon::Error)
        lastError_ = text;
    return window_.MessageBox(text, caption, icon, buttons);
}
