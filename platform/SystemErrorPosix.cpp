#include "SystemError.h"

#include <cerrno>
#include <cstring>

namespace {

thread_local int lastError = 0;

const char* RussianText(int code)
{
    switch (code) {
    case 0: return "Операция успешно завершена.";
    case ENOENT: return "Не удается найти указанный файл.";
    case ENOTDIR: return "Системе не удается найти указанный путь.";
    case EACCES:
    case EPERM: return "Отказано в доступе.";
    case EBUSY:
    case EWOULDBLOCK: return "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом.";
    case ENODEV:
    case ENXIO: return "Устройство не подключено.";
    case EIO: return "Присоединенное к системе устройство не работает.";
    case EINVAL: return "Параметр задан неверно.";
    case ENOTTY: return "Устройство не опознает команду.";
    case ETIMEDOUT: return "Превышен таймаут семафора.";
    case EMFILE:
    case ENFILE: return "Системе не удается открыть файл.";
    case ENOMEM: return "Недостаточно памяти для обработки команды.";
    default: return nullptr;
    }
}

// Cuts a UTF-8 text after the given number of characters, never inside one.
std::string LimitCharacters(std::string text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && characters++ == maxCharacters)
            return text.substr(0, i);
    }
    return text;
}

}  // namespace

int LastSystemError()
{
    return lastError;
}

void SetLastSystemError(int code)
{
    lastError = code;
}

std::string SystemErrorText(int code)
{
    if (const char* text = RussianText(code))
        return text;
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return LimitCharacters(text ? text : "", 255);
}
