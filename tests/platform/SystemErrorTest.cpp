#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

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

TEST(SystemErrorText, OtherCodesFallBackToTheLibraryText)
{
    const std::string text = SystemErrorText(EDOM);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, std::strerror(EDOM));
}

TEST(LastSystemError, IsKeptPerThread)
{
    SetLastSystemError(EIO);
    std::thread([] { SetLastSystemError(ENOENT); }).join();
    EXPECT_EQ(LastSystemError(), EIO);
}

}  // namespace
