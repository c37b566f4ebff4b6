/*
 * Keeps one error code per thread and turns such codes into Russian text for the operator. A
 * failing layer stores an errno value with the setter, and the code that reports the failure reads
 * it back on the same thread and passes it to the text lookup. Codes here are plain errno values,
 * so no translation stands between recording and lookup.
 */
#include "SystemError.h"

#include <cerrno>

namespace {

// Each thread starts at 0 and sees only its own failures, so a code must be read on the thread
// that recorded it.
thread_local int lastError = 0;

// Our own table, not the C library's messages: those are English (or whatever language
// the session runs in). Texts follow Windows' wording where Windows has the failure.
const char* RussianText(int code)
{
    // Two names with one value cannot both be labels: on Linux EAGAIN equals EWOULDBLOCK, so
    // adding it would not compile.
    switch (code) {
    case 0: return "Операция успешно завершена.";
    case ENOENT: return "Не удается найти указанный файл.";
    case ENOTDIR: return "Системе не удается найти указанный путь.";
    case EACCES:
    case EPERM: return "Отказано в доступе.";
    case EISDIR: return "Указанный путь ведет к папке, а не к файлу.";
    case EROFS: return "Носитель защищен от записи.";
    case ENOSPC: return "Недостаточно места на диске.";
    case EDQUOT: return "Превышена квота на диске.";
    case EFBIG: return "Размер файла превышает допустимое значение.";
    case EEXIST: return "Невозможно создать файл, так как он уже существует.";
    case ENOTEMPTY: return "Папка не пуста.";
    case EXDEV: return "Система не может переместить файл на другой диск.";
    case ENAMETOOLONG: return "Имя файла или его расширение имеет неверную длину.";
    case ELOOP: return "Слишком много символических ссылок в пути.";
    case EMLINK: return "Слишком много ссылок на файл.";
    case ESTALE: return "Файл на сетевом диске больше недоступен.";
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом.";
    case ENOLCK:
    case EDEADLK: return "Процесс не может получить доступ к файлу, так как часть этого файла заблокирована другим процессом.";
    case ENODEV:
    case ENXIO: return "Устройство не подключено.";
    case EIO: return "Присоединенное к системе устройство не работает.";
    case EINVAL: return "Параметр задан неверно.";
    case EFAULT: return "Попытка обращения к неверному адресу.";
    case EOVERFLOW: return "Значение слишком велико для этого типа данных.";
    case ENOTTY: return "Устройство не опознает команду.";
    case ENOSYS:
    case EOPNOTSUPP: return "Запрос не поддерживается.";
    case EBADF:
    case ENOTSOCK: return "Неверный дескриптор.";
    case ESPIPE: return "Не удается найти нужную позицию в файле.";
    case ETIMEDOUT: return "Превышен таймаут семафора.";
    case EINTR: return "Операция прервана.";
    case ECANCELED: return "Операция отменена.";
    case EPIPE: return "Канал был закрыт.";
    case ENOTCONN:
    case ECONNRESET: return "Соединение разорвано.";
    case EPROTO: return "Ошибка протокола обмена с устройством.";
    case EIDRM: return "Ресурс удален.";
    case EMFILE:
    case ENFILE: return "Системе не удается открыть файл.";
    case ENOMEM: return "Недостаточно памяти для обработки команды.";
    // Null tells SystemErrorText to build the numbered text instead.
    default: return nullptr;
    }
}

}  // namespace

int LastSystemError()
{
    return lastError;
}

// Overwrites the previous code; read it before another failure is recorded.
void SetLastSystemError(int code)
{
    lastError = code;
}

// SystemErrorFromCode passes generic-category codes through here, so they come out unchanged, just
// like system-category ones.
int SystemErrorFromErrno(int errnoValue)
{
    return errnoValue;
}

std::string SystemErrorText(int code)
{
    if (const char* text = RussianText(code))
        return text;
    // An unlisted 9999 gives "Системная ошибка с кодом 9999." Nothing is cut to 255 characters
    // here, so table texts must stay within that limit themselves.
    return "Системная ошибка с кодом " + std::to_string(code) + ".";
}
