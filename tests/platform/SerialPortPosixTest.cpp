/*
 * Drives the POSIX serial port against a pseudo-terminal: the test holds the master end and plays
 * the device, while the factory opens the slave end by its path. The fixture opens the port, then
 * applies line settings, control lines and timeouts, and the tests look at the resulting termios,
 * the bytes passed and the time taken. A failed call gives false or an empty pointer and leaves
 * its reason in LastSystemError, which must be read before another call can change it.
 */
#include "platform/SerialPortPosix.h"
#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <termios.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// A pseudo-terminal whose master end the test holds, standing for the device.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        // The slave end can't be opened until its rights are granted and it is unlocked, so both
        // calls come before its path is handed out.
        grantpt(master);
        unlockpt(master);
        char name[128] {};
        ptsname_r(master, name, sizeof name);
        slavePath = name;
        termios tio {};
        tcgetattr(master, &tio);
        // Raw from the start: with the usual terminal defaults the line would echo bytes back to
        // the master and translate some of them, such as 0x0D.
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);
    }
    ~PseudoTerminal() { CloseMaster(); }
    // Resetting master to -1 makes a second call harmless. The destructor calls this again after a
    // test has closed the master, and by then the old number could belong to another descriptor.
    void CloseMaster()
    {
        if (master >= 0)
            close(master);
        master = -1;
    }
    // Collects exactly count bytes, looping because a terminal may hand over fewer at a time. It
    // blocks until they have come; a shorter result means that the read failed or ended.
    Bytes ReadMaster(std::size_t count)
    {
        Bytes bytes(count);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = read(master, bytes.data() + got, count - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

    int master = -1;
    std::string slavePath;
};

const SerialLineSettings kLine {19200, 8, SerialParity::None, 2};
// For reads: at most 100 ms between two bytes, then 2 ms for each byte asked for plus a constant
// 100 ms as the total. A one-byte read on a silent line thus ends after 100 + 1 * 2 = 102 ms.
const SerialTimeouts kTimeouts {100, 2, 100, 2, 50};

class PosixSerialTest : public ::testing::Test {
protected:
    // The ASSERT macros return without a value and so can't stand in a function that returns one.
    // Hence the EXPECT checks and the guard against an empty port.
    std::unique_ptr<SerialPort> OpenConfigured()
    {
        auto port = factory.Open(pty.slavePath);
        EXPECT_TRUE(port);
        if (port) {
            EXPECT_TRUE(port->ApplySettings(kLine));
            EXPECT_TRUE(port->SetDtr(false));
            EXPECT_TRUE(port->SetRts(true));
            EXPECT_TRUE(port->ApplyTimeouts(kTimeouts));
        }
        return port;
    }

    PseudoTerminal pty;
    PosixSerialPortFactory factory;
};

TEST_F(PosixSerialTest, SetsTheLineToRaw8N2WithoutFlowControl)
{
    auto port = OpenConfigured();
    termios tio {};
    // Both ends of a pseudo-terminal share one set of line settings.
    ASSERT_GE(tcgetattr(pty.master, &tio), 0);
    // The character size is a field of several bits, so it is masked and compared; testing CS8 as
    // a single flag would not tell the sizes apart.
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_cflag & PARENB);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
}

TEST_F(PosixSerialTest, BytesGoBothWays)
{
    auto port = OpenConfigured();
    std::size_t written = 0;
    const Bytes command {'T', 0x77};
    ASSERT_TRUE(port->Write(command, written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(pty.ReadMaster(2), command);
    // Bytes that a line not fully raw could change: 0x0D may turn into 0x0A, and 0xFF may be
    // doubled when parity marking is on.
    const Bytes reply {0x0D, 0x00, 0xFF};
    ASSERT_EQ(write(pty.master, reply.data(), reply.size()), 3);
    Bytes buffer(3);
    std::size_t received = 0;
    ASSERT_TRUE(port->Read(buffer, received));
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(buffer, reply);
}

TEST_F(PosixSerialTest, ASilentDeviceEndsTheReadAfterTheTotalTimeoutWithoutFailing)
{
    auto port = OpenConfigured();
    Bytes buffer(1);
    // Starts at a value the read can't give for one byte, so a Read that leaves the count
    // untouched is noticed.
    std::size_t received = 99;
    const auto start = SteadyClock::now();
    EXPECT_TRUE(port->Read(buffer, received));
    const auto elapsed = SteadyClock::now() - start;
    EXPECT_EQ(received, 0u);
    EXPECT_GE(elapsed, milliseconds(102));
    EXPECT_LT(elapsed, milliseconds(2000));  // sanity only: the read does end
}

TEST_F(PosixSerialTest, AQuietGapAfterTheFirstByteEndsTheReadEarly)
{
    auto port = factory.Open(pty.slavePath);
    ASSERT_TRUE(port);
    port->ApplySettings(kLine);
    // A gap of 20 ms against a total of 5000 ms: only the gap rule can end this ten-byte read soon
    // after its single byte.
    port->ApplyTimeouts({20, 0, 5000, 0, 0});
    const std::uint8_t one = 0x42;
    ASSERT_EQ(write(pty.master, &one, 1), 1);
    // The 0xEE filling shows that the bytes beyond the received count are left as they were.
    Bytes buffer(10, 0xEE);
    std::size_t received = 0;
    const auto start = SteadyClock::now();
    EXPECT_TRUE(port->Read(buffer, received));
    EXPECT_EQ(received, 1u);
    EXPECT_EQ(buffer[0], 0x42);
    EXPECT_EQ(buffer[1], 0xEE);
    EXPECT_LT(SteadyClock::now() - start, milliseconds(2500));  // far below the 5 s total
}

TEST_F(PosixSerialTest, ReadNeverStoresPastTheBuffer)
{
    auto port = OpenConfigured();
    const Bytes flood(64, 0x55);
    ASSERT_EQ(write(pty.master, flood.data(), flood.size()), 64);
    Bytes storage(8, 0x00);
    std::size_t received = 0;
    // 64 bytes are waiting, but the span covers only the first 4 of 8. The zeros behind it would
    // show any byte stored too far.
    EXPECT_TRUE(port->Read(std::span(storage).first(4), received));
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(storage, (Bytes {0x55, 0x55, 0x55, 0x55, 0, 0, 0, 0}));
}

TEST_F(PosixSerialTest, TheDeviceIsHeldExclusivelyUntilClosed)
{
    auto first = factory.Open(pty.slavePath);
    ASSERT_TRUE(first);
    // Cleared first, so that EBUSY can only come from the second open.
    SetLastSystemError(0);
    EXPECT_FALSE(factory.Open(pty.slavePath));
    EXPECT_EQ(LastSystemError(), EBUSY);
    // Closing the first port must give up the hold, or the last open would fail as well.
    first.reset();
    EXPECT_TRUE(factory.Open(pty.slavePath));
}

TEST_F(PosixSerialTest, AVanishedDeviceFailsTheRead)
{
    auto port = OpenConfigured();
    // With the master gone the slave behaves like an unplugged adapter. The read must fail with
    // EIO, not succeed with 0 bytes as it does for a device that is merely silent.
    pty.CloseMaster();
    Bytes buffer(1);
    std::size_t received = 0;
    EXPECT_FALSE(port->Read(buffer, received));
    EXPECT_EQ(LastSystemError(), EIO);
}

TEST_F(PosixSerialTest, AnUnusableRateIsRefused)
{
    auto port = factory.Open(pty.slavePath);
    ASSERT_TRUE(port);
    // termios has no speed constant for 12345 baud, so the settings are refused instead of being
    // rounded to a neighbouring rate.
    EXPECT_FALSE(port->ApplySettings({12345, 8, SerialParity::None, 2}));
    EXPECT_EQ(LastSystemError(), EINVAL);
}

struct OpenFailure {
    const char* Name;
    std::string Port;
    int Code;
};

class PosixOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(PosixOpenFailure, RecordsTheSystemError)
{
    PosixSerialPortFactory factory;
    SetLastSystemError(0);
    EXPECT_FALSE(factory.Open(GetParam().Port));
    EXPECT_EQ(LastSystemError(), GetParam().Code);
}

// COM9 maps to no on-board port and must read as a missing file. /dev/null can be opened but is no
// terminal, so it is refused one step later, with ENOTTY.
INSTANTIATE_TEST_SUITE_P(Ports, PosixOpenFailure,
                         ::testing::Values(OpenFailure {"MissingDevice", "/dev/ttyNoSuchAdapter", ENOENT},
                                           OpenFailure {"NameOfNoPort", "COM9", ENOENT},
                                           OpenFailure {"NotATerminal", "/dev/null", ENOTTY}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(PosixSerialTest, ComNamesOpenThroughThePortsFolder)
{
    const std::filesystem::path config = std::filesystem::temp_directory_path() / ("xdg-" + std::to_string(getpid()));
    const std::filesystem::path folder = config / "Kelvorn/TestPN420/ports";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(pty.slavePath, folder / "COM4");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string previous = saved ? saved : "";
    // The variable belongs to the whole process. It is put back straight after Open and before
    // ASSERT_TRUE, because a failed ASSERT leaves the test at once and later tests would see the
    // changed folder.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    auto port = factory.Open("COM4");
    if (saved)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // The open port no longer needs its link, so the folder can go before the bytes are exchanged.
    std::filesystem::remove_all(config);
    ASSERT_TRUE(port);
    std::size_t written = 0;
    const Bytes byte {'y'};
    port->Write(byte, written);
    EXPECT_EQ(pty.ReadMaster(1), byte);
}

}  // namespace
