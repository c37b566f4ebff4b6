#include "SerialPortPosix.h"

#include "SerialPortNames.h"
#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

bool Fail(int code)
{
    SetLastSystemError(code);
    return false;
}

speed_t SpeedCode(std::uint32_t baudRate)
{
    switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: return B0;
    }
}

// poll wants whole milliseconds; round up so a wait never ends before its deadline.
int MillisecondsUntil(SteadyClock::time_point deadline)
{
    const auto left = deadline - SteadyClock::now();
    if (left <= SteadyClock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

class PosixSerialPort final : public SerialPort {
public:
    explicit PosixSerialPort(int fd) : fd_(fd) {}

    ~PosixSerialPort() override
    {
        // The exclusive flag outlives this descriptor when someone else still holds the
        // terminal open (the simulated programmer keeps its own end): clear it, or the
        // next opening of the same port would be refused.
        ioctl(fd_, TIOCNXCL);
        close(fd_);
    }

    bool ApplySettings(const SerialLineSettings& settings) override
    {
        termios tio {};
        if (tcgetattr(fd_, &tio) != 0)
            return Fail(errno);
        const termios current = tio;
        cfmakeraw(&tio);
        tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK);
        tio.c_iflag |= IGNBRK;
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        tio.c_cflag |= CREAD | CLOCAL;
        switch (settings.DataBits) {
        case 5: tio.c_cflag |= CS5; break;
        case 6: tio.c_cflag |= CS6; break;
        case 7: tio.c_cflag |= CS7; break;
        case 8: tio.c_cflag |= CS8; break;
        default: return Fail(EINVAL);
        }
        if (settings.Parity != SerialParity::None)
            tio.c_cflag |= PARENB | (settings.Parity == SerialParity::Odd ? PARODD : 0);
        if (settings.StopBits == 2)
            tio.c_cflag |= CSTOPB;
        else if (settings.StopBits != 1)
            return Fail(EINVAL);
        // Reads are paced by poll; the terminal itself never waits.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        const speed_t speed = SpeedCode(settings.BaudRate);
        if (speed == B0)
            return Fail(EINVAL);
        if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
            return Fail(errno);
        // The station opens the port for every symbol it relays. A line that already
        // runs as asked was set up by an earlier opening, low latency included; setting
        // it again would cost a USB adapter a control transfer each time.
        if (SameLine(current, tio))
            return true;
        if (tcsetattr(fd_, TCSANOW, &tio) != 0)
            return Fail(errno);
        RequestLowLatency();
        return true;
    }

    bool SetDtr(bool active) override { return SetModemLine(TIOCM_DTR, active); }
    bool SetRts(bool active) override { return SetModemLine(TIOCM_RTS, active); }

    bool ApplyTimeouts(const SerialTimeouts& timeouts) override
    {
        timeouts_ = timeouts;
        return true;
    }

    bool Write(std::span<const std::uint8_t> data, std::size_t& written) override
    {
        written = 0;
        const auto deadline = SteadyClock::now()
            + std::chrono::milliseconds(timeouts_.WriteConstantMs
                                        + std::uint64_t {timeouts_.WritePerByteMs} * data.size());
        const bool bounded = timeouts_.WriteConstantMs != 0 || timeouts_.WritePerByteMs != 0;
        while (written < data.size()) {
            const ssize_t count = ::write(fd_, data.data() + written, data.size() - written);
            if (count > 0) {
                written += static_cast<std::size_t>(count);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && errno != EAGAIN)
                return Fail(errno);
            // The output queue is full: wait for room, as long as the timeout allows.
            // Running out of time is not a failure, the count tells what went.
            const int waitMs = bounded ? MillisecondsUntil(deadline) : -1;
            if (waitMs == 0)
                return true;
            pollfd pfd {fd_, POLLOUT, 0};
            const int ready = poll(&pfd, 1, waitMs);
            if (ready < 0 && errno != EINTR)
                return Fail(errno);
            if (ready > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
                return Fail(EIO);
        }
        return true;
    }

    bool Read(std::span<std::uint8_t> buffer, std::size_t& received) override
    {
        received = 0;
        const bool totalBounded = timeouts_.ReadConstantMs != 0 || timeouts_.ReadPerByteMs != 0;
        const auto deadline = SteadyClock::now()
            + std::chrono::milliseconds(timeouts_.ReadConstantMs
                                        + std::uint64_t {timeouts_.ReadPerByteMs} * buffer.size());
        SteadyClock::time_point lastByte {};
        while (received < buffer.size()) {
            int waitMs = totalBounded ? MillisecondsUntil(deadline) : -1;
            if (received > 0 && timeouts_.ReadIntervalMs != 0) {
                const int gapMs = MillisecondsUntil(lastByte + std::chrono::milliseconds(timeouts_.ReadIntervalMs));
                waitMs = waitMs < 0 ? gapMs : std::min(waitMs, gapMs);
            }
            if (waitMs == 0)
                return true;
            pollfd pfd {fd_, POLLIN, 0};
            const int ready = poll(&pfd, 1, waitMs);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return Fail(errno);
            }
            if (ready == 0)
                continue;  // the loop head sees which timeout ran out
            if (pfd.revents & POLLNVAL)
                return Fail(EBADF);
            const ssize_t count = ::read(fd_, buffer.data() + received, buffer.size() - received);
            if (count > 0) {
                received += static_cast<std::size_t>(count);
                lastByte = SteadyClock::now();
                continue;
            }
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // End of file on a terminal is a hangup: the adapter was unplugged, or the
            // other end of a pseudo-terminal went away.
            return Fail(count < 0 ? errno : EIO);
        }
        return true;
    }

private:
    static bool SameLine(const termios& a, const termios& b)
    {
        return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
               a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME] &&
               cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
    }

    bool SetModemLine(int line, bool active)
    {
        // Only a line that is not yet where it should be is changed (see ApplySettings).
        int lines = 0;
        if (ioctl(fd_, TIOCMGET, &lines) == 0 && ((lines & line) != 0) == active)
            return true;
        if (ioctl(fd_, active ? TIOCMBIS : TIOCMBIC, &line) == 0)
            return true;
        // A pseudo-terminal or an adapter without modem lines refuses the request.
        if (errno == ENOTTY || errno == EINVAL || errno == ENOSYS)
            return true;
        return Fail(errno);
    }

    void RequestLowLatency()
    {
        serial_struct serial {};
        if (ioctl(fd_, TIOCGSERIAL, &serial) != 0)
            return;
        if (serial.flags & ASYNC_LOW_LATENCY)
            return;
        serial.flags |= ASYNC_LOW_LATENCY;
        // Refused by drivers that do not know the flag; the link still works, only slower.
        ioctl(fd_, TIOCSSERIAL, &serial);
    }

    int fd_;
    SerialTimeouts timeouts_;
};

}  // namespace

std::unique_ptr<SerialPort> PosixSerialPortFactory::Open(const std::string& name)
{
    const std::string path = ResolveSerialPortPath(name);
    if (path.empty()) {
        SetLastSystemError(ENOENT);
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastSystemError(errno);
        return nullptr;
    }
    // flock keeps out every opener that locks, root included; TIOCEXCL keeps out the
    // ones that do not, except root.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        SetLastSystemError(code);
        return nullptr;
    }
    if (!isatty(fd)) {
        close(fd);
        SetLastSystemError(ENOTTY);
        return nullptr;
    }
    ioctl(fd, TIOCEXCL);
    // Bytes left from an earlier user of the line would be taken for replies.
    tcflush(fd, TCIOFLUSH);
    return std::make_unique<PosixSerialPort>(fd);
}

std::unique_ptr<SerialPortFactory> MakeStationSerialPorts()
{
    return std::make_unique<PosixSerialPortFactory>();
}
