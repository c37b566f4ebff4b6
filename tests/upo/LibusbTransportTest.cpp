// The Linux receiver backend itself: libusb's errors in the operator's words, and what
// it says when no receiver is attached.
#include "platform/SystemError.h"
#include "platform/UpoTransportLibusb.h"

#include <libusb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

TEST(ReceiverIds, TheOwnersListLivesBesideThePortsFolder)
{
    EXPECT_EQ(ReceiverIdsFile("/cfg", "/home/op"), "/cfg/Kelvorn/TestPN420/receiver-ids");
    EXPECT_EQ(ReceiverIdsFile(nullptr, "/home/op"), "/home/op/.config/Kelvorn/TestPN420/receiver-ids");
}

TEST(LibusbErrors, ReadAsTheOperatorKnowsThem)
{
    const std::pair<int, const char*> cases[] = {
        // A receiver the udev rule does not give to this user: the remedy, not "nothing attached".
        {LIBUSB_ERROR_ACCESS, "Отказано в доступе к устройству USB, которое может быть УПО. Установите правило udev "
                              "для УПО (docs/real-hardware.md) и подключите УПО заново."},
        {LIBUSB_ERROR_NO_DEVICE, "Устройство не подключено."},
        {LIBUSB_ERROR_BUSY, "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом."},
        {LIBUSB_ERROR_IO, "Присоединенное к системе устройство не работает."},
        {LIBUSB_ERROR_TIMEOUT, "Превышен таймаут семафора."},
        {LIBUSB_ERROR_OTHER, "Присоединенное к системе устройство не работает."},
        {LIBUSB_SUCCESS, "Операция успешно завершена."},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(LibusbErrorText(ErrnoOfLibusbError(error)), text) << error;
}

// The interface that can carry the receiver's packets: an IN and an OUT endpoint of bulk
// or interrupt type. A listed receiver is opened there; a device that refuses this user
// is a possible receiver only with such an interface of the vendor-specific class.
TEST(LibusbInterfaces, ThePacketInterfaceHasAnInAndAnOutEndpointForPackets)
{
    const auto endpoint = [](std::uint8_t address, std::uint8_t type) {
        libusb_endpoint_descriptor e {};
        e.bEndpointAddress = address;
        e.bmAttributes = type;
        return e;
    };
    const libusb_endpoint_descriptor bulkIn = endpoint(0x81, LIBUSB_TRANSFER_TYPE_BULK);
    const libusb_endpoint_descriptor bulkOut = endpoint(0x02, LIBUSB_TRANSFER_TYPE_BULK);
    const libusb_endpoint_descriptor interruptIn = endpoint(0x83, LIBUSB_TRANSFER_TYPE_INTERRUPT);
    const libusb_endpoint_descriptor isochronousOut = endpoint(0x04, LIBUSB_TRANSFER_TYPE_ISOCHRONOUS);
    using Iface = std::optional<std::uint8_t>;
    const struct {
        const char* what;
        std::uint8_t interfaceClass;
        std::vector<libusb_endpoint_descriptor> endpoints;
        Iface any;         // PacketInterface of any class
        Iface vendorOnly;  // of the vendor-specific class only
    } cases[] = {
        {"vendor, bulk both ways", LIBUSB_CLASS_VENDOR_SPEC, {bulkIn, bulkOut}, 3, 3},
        {"vendor, interrupt in, bulk out", LIBUSB_CLASS_VENDOR_SPEC, {interruptIn, bulkOut}, 3, 3},
        {"vendor, in only", LIBUSB_CLASS_VENDOR_SPEC, {bulkIn, interruptIn}, 1, std::nullopt},
        {"vendor, isochronous out", LIBUSB_CLASS_VENDOR_SPEC, {bulkIn, isochronousOut}, 1, std::nullopt},
        {"vendor, no endpoints", LIBUSB_CLASS_VENDOR_SPEC, {}, 1, std::nullopt},
        {"mass storage, bulk both ways", LIBUSB_CLASS_MASS_STORAGE, {bulkIn, bulkOut}, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Interface 0 has no settings, interface 3 is the case's, interface 1 a plain
        // bulk pair of another class after it.
        libusb_interface_descriptor tested {};
        tested.bInterfaceNumber = 3;
        tested.bInterfaceClass = c.interfaceClass;
        tested.bNumEndpoints = static_cast<std::uint8_t>(c.endpoints.size());
        tested.endpoint = c.endpoints.data();
        const libusb_endpoint_descriptor pair[] = {bulkIn, bulkOut};
        libusb_interface_descriptor plain {};
        plain.bInterfaceNumber = 1;
        plain.bInterfaceClass = LIBUSB_CLASS_COMM;
        plain.bNumEndpoints = 2;
        plain.endpoint = pair;
        libusb_interface interfaces[3] {};
        interfaces[1].altsetting = &tested;
        interfaces[1].num_altsetting = 1;
        interfaces[2].altsetting = &plain;
        interfaces[2].num_altsetting = 1;
        libusb_config_descriptor config {};
        config.bNumInterfaces = 3;
        config.interface = interfaces;
        EXPECT_EQ(PacketInterface(config, false), c.any);
        EXPECT_EQ(PacketInterface(config, true), c.vendorOnly);
    }
    EXPECT_EQ(PacketInterface(libusb_config_descriptor {}, false), std::nullopt) << "no interfaces";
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

// The owner's list is read at start-up: what lies at its name must not hold the start
// (a FIFO without a writer), and a list there is read.
TEST(ReceiverIds, OnlyARegularFileIsRead)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ids-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        std::size_t ids;
    } cases[] = {
        {"a list", [](const std::string& p) { std::ofstream(p) << "1234:abcd   # RQ550L\n"; }, 1},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 0},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder / ("receiver-ids-" + std::to_string(n++))).string();
        c.make(path);
        auto read = std::async(std::launch::async, [&] { return ReadReceiverIds(path); });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Lets a read stuck on the FIFO go, so the test ends.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "the read of the list still waits";
        }
        EXPECT_EQ(read.get().size(), c.ids);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
