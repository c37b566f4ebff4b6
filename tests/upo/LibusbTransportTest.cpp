// The Linux receiver backend itself: libusb's errors in the operator's words, and what
// it says when no receiver is attached.
#include "platform/SystemError.h"
#include "platform/UpoTransportLibusb.h"

#include <libusb.h>

#include <gtest/gtest.h>

namespace {

TEST(ReceiverIds, TheOwnersListLivesBesideThePortsFolder)
{
    EXPECT_EQ(ReceiverIdsFile("/cfg", "/home/op"), "/cfg/Kelvorn/TestPN420/receiver-ids");
    EXPECT_EQ(ReceiverIdsFile(nullptr, "/home/op"), "/home/op/.config/Kelvorn/TestPN420/receiver-ids");
}

TEST(LibusbErrors, ReadAsTheOperatorKnowsThem)
{
    const std::pair<int, const char*> cases[] = {
        {LIBUSB_ERROR_ACCESS, "Отказано в доступе."},
        {LIBUSB_ERROR_NO_DEVICE, "Устройство не подключено."},
        {LIBUSB_ERROR_BUSY, "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом."},
        {LIBUSB_ERROR_IO, "Присоединенное к системе устройство не работает."},
        {LIBUSB_ERROR_TIMEOUT, "Превышен таймаут семафора."},
        {LIBUSB_ERROR_OTHER, "Присоединенное к системе устройство не работает."},
        {LIBUSB_SUCCESS, "Операция успешно завершена."},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(SystemErrorText(ErrnoOfLibusbError(error)), text) << error;
}

TEST(LibusbTransport, WithoutAReceiverTheFirstIndexFindsNothingAndSaysWhy)
{
    auto transport = MakeLibusbUpoTransport({});
    if (!transport)
        GTEST_SKIP() << "no USB layer on this machine";
    UpoDevicePath path;
    EXPECT_FALSE(transport->Locate(0, path));
    EXPECT_EQ(transport->LastErrorText(), "Устройство не подключено.");
}

}  // namespace
