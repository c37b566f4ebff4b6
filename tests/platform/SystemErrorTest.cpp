/*
 * Pins the Russian texts an operator sees for errno codes and for exceptions. Common codes are
 * compared word for word, a longer list only has to avoid the numbered fallback, and a sweep over
 * small codes makes sure that none comes out in English. The remaining tests cover how an
 * exception is turned into text and that the last error is kept apart for each thread.
 */
#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

// Name serves as the suffix of the test's name, and Text must match to the last full stop.
struct TextCase {
    const char* Name;
    int Code;
    const char* Text;
};

class RussianText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RussianText, CommonPortErrorsReadAsOperatorsKnowThem)
{
    EXPECT_EQ(SystemErrorText(GetParam().Code), GetParam().Text);
}

// Different codes may share a text: EACCES and EPERM both read as denied access, ENODEV and ENXIO
// both as a device that is not connected.
INSTANTIATE_TEST_SUITE_P(
    Codes, RussianText,
    ::testing::Values(
        TextCase {"NotFound", ENOENT, "Не удается найти указанный файл."},
        TextCase {"AccessDenied", EACCES, "Отказано в доступе."},
        TextCase {"NotPermitted", EPERM, "Отказано в доступе."},
        TextCase {"Busy", EBUSY, "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом."},
        TextCase {"NoDevice", ENODEV, "Устройство не подключено."},
        TextCase {"NoSuchAddress", ENXIO, "Устройство не подключено."},
        TextCase {"InputOutput", EIO, "Присоединенное к системе устройство не работает."},
        TextCase {"Invalid", EINVAL, "Параметр задан неверно."},
        TextCase {"NotATerminal", ENOTTY, "Устройство не опознает команду."}),
    [](const auto& param) { return std::string(param.param.Name); });

// Looking for single bytes is enough: UTF-8 continuation bytes lie between 80 and BF, so D0 or D1
// can't turn up inside another character.
bool HasCyrillic(const std::string& text)
{
    // Every Cyrillic letter of Russian is encoded in UTF-8 with a lead byte D0 or D1.
    return text.find('\xD0') != std::string::npos || text.find('\xD1') != std::string::npos;
}

TEST(SystemErrorText, EveryCodeTheStationMeetsHasItsOwnRussianText)
{
    // The list ends with 0, so even "no error" needs a text of its own.
    const int codes[] = {ENOENT, EACCES, EPERM, EISDIR, ENOTDIR, EROFS, ENOSPC, EDQUOT, EIO, EBUSY,
                         EEXIST, ENAMETOOLONG, ELOOP, EMFILE, ENFILE, ENOMEM, EFBIG, EINVAL, ENXIO,
                         ENODEV, ETXTBSY, EAGAIN, EINTR, ETIMEDOUT, EPIPE, ENOTTY, EXDEV, ENOTEMPTY,
                         EBADF, ENOSYS, EOPNOTSUPP, EOVERFLOW, ESPIPE, EMLINK, ESTALE, ECANCELED,
                         EFAULT, ENOLCK, EDEADLK, ENOTCONN, ECONNRESET, ENOTSOCK, EPROTO, EIDRM, 0};
    const std::string generic = SystemErrorText(9999);
    for (int code : codes) {
        SCOPED_TRACE(code);
        const std::string text = SystemErrorText(code);
        EXPECT_TRUE(HasCyrillic(text)) << text;
        // The fallback ends with the number and a full stop, for code 5 "5.". Finding that in a
        // text means the code has no entry of its own.
        EXPECT_EQ(text.find(std::to_string(code) + "."), std::string::npos) << "the generic text: " << text;
    }
    EXPECT_EQ(SystemErrorText(EISDIR), "Указанный путь ведет к папке, а не к файлу.");
    EXPECT_EQ(SystemErrorText(ENOSPC), "Недостаточно места на диске.");
    EXPECT_EQ(SystemErrorText(EROFS), "Носитель защищен от записи.");
}

TEST(SystemErrorText, OtherCodesGiveARussianTextWithTheNumber)
{
    EXPECT_EQ(SystemErrorText(9999), "Системная ошибка с кодом 9999.");
    // A negative code keeps its sign in the text.
    EXPECT_EQ(SystemErrorText(-5), "Системная ошибка с кодом -5.");
    // No code the C library knows reaches the operator in its English words.
    for (int code = 0; code < 256; ++code) {
        const std::string text = SystemErrorText(code);
        EXPECT_TRUE(HasCyrillic(text)) << code << ": " << text;
    }
}

TEST(OperatorText, AllocationFailureIsShownInRussian)
{
    EXPECT_EQ(OperatorText(std::bad_alloc()), "Недостаточно памяти для завершения операции.");
    // Derived from bad_alloc, so it must give the same text. What such an exception says of itself
    // is up to the C++ library and not in Russian.
    EXPECT_EQ(OperatorText(std::bad_array_new_length()), "Недостаточно памяти для завершения операции.");
    // The message of an ordinary exception is already meant for the operator and passes through
    // unchanged.
    EXPECT_EQ(OperatorText(std::runtime_error("Нет ответа от программатора")), "Нет ответа от программатора");
    // The what() of a system_error joins "write" with the C library's English words. Only its code
    // is used, so neither appears in the result.
    EXPECT_EQ(OperatorText(std::system_error(ENOSPC, std::generic_category(), "write")),
              "Недостаточно места на диске.");
}

TEST(LastSystemError, IsKeptPerThread)
{
    SetLastSystemError(EIO);
    // join makes sure the other thread has stored its value before the check. With one shared
    // variable ENOENT would be read below.
    std::thread([] { SetLastSystemError(ENOENT); }).join();
    EXPECT_EQ(LastSystemError(), EIO);
}

}  // namespace
