// The receiver's error and event texts.
#include "UpoLink.h"

#include <span>

namespace {

// Turns the one-byte error and event codes into Russian text. Two constant tables pair codes with
// literals, and both public methods search theirs through Find, which reports a miss as a null
// pointer so that each caller can choose its own fallback.
struct CodeText {
    std::uint8_t code;
    const char* text;
};

// Codes here are decimal and have gaps: 10, for example, gets the generic text.
constexpr CodeText kErrors[] = {
    {1, "неизвестная команда"},
    {2, "лишняя команда - перегруз"},
    {3, "буфер заполнен"},
    {4, "буфер пуст"},
    {5, "занят"},
    {6, "вызываемый не отвечает"},
    {7, "нет подтверждения передачи"},
    {8, "ошибка в передаваемом сооб"},
    {9, "недопустиый символ в номере"},
    {11, "слишком длинный пакет"},
    {12, "ошибка  контрольной  суммы  (КС)"},
    {13, "прием пакета не закончен (обрыв пакета)"},
    {14, "шумы при приеме"},
    {15, "несовпадение с контрольным пакетом"},
    {16, "неизвестный формат"},
    {20, "нет ответа абонента"},
    {40, "нет вызывного тона (неисправность линии)"},
    {42, "нет линейного напряжения (неисправность линии)"},
};

// Texts may repeat (0x12 and 0x13 share one), so a text can't be mapped back to its code.
constexpr CodeText kEvents[] = {
    {0x10, "сброс"},
    {0x11, "включение питания"},
    {0x12, "сброс кнопкой"},
    {0x13, "сброс кнопкой"},
    {0x14, "отклонение питания"},
    {0x17, "включение питания"},
    {0x18, "WDT"},
    {0x21, "нет ULine"},
    {0x22, "нет вызывного тона"},
    {0x31, "восстановление ULine"},
    {0x32, "восстановление вызывного тона"},
    {0x40, "передача завершена ОК"},
    {0x41, "передача завершена - нет вызывного тона"},
    {0x46, "передача завершена - нет ответа"},
    {0x47, "передача завершена - нет подтверждения"},
    {0x48, "передача завершена - ош в сообщении"},
    {0x49, "передача завершена - ош в номере"},
};

// Scans linearly, so entries need no sorting, but the first of any duplicate codes would win.
const char* Find(std::span<const CodeText> table, std::uint8_t code)
{
    for (const CodeText& entry : table)
        if (entry.code == code)
            return entry.text;
    return nullptr;
}

}  // namespace

std::string UpoLink::UpoErrorText(std::uint8_t code)
{
    // Null must be replaced before the conversion to std::string, which requires a valid pointer.
    const char* text = Find(kErrors, code);
    return text ? text : "неизвестная ошибка";
}

std::string UpoLink::UpoEventText(std::uint8_t code)
{
    // Unlisted codes keep their number in the text: 0xF0 ends as -16, 0x50 as 80.
    if (const char* text = Find(kEvents, code))
        return text;
    // The receiver's firmware writes the code as a signed byte.
    return "неизвестное событие " + std::to_string(static_cast<std::int8_t>(code));
}
