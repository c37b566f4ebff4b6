#include "PtyServer.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Raise(int code)
{
    throw StationError(SystemErrorText(code));
}

std::int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PtyServer::PtyServer()
{
    // Non-blocking: neither end of the exchange may hold the server past a stop request.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0)
        Raise(errno);
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        const int code = errno;
        Close();
        Raise(code);
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        const int code = errno;
        Close();
        Raise(code);
    }
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        const int code = errno;
        Close();
        Raise(code);
    }
    // Raw from the start: no echo and no line editing before the station sets the line up.
    termios tio {};
    if (tcgetattr(slave_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
    }
}

PtyServer::~PtyServer()
{
    Close();
}

void PtyServer::Close()
{
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
    slave_ = master_ = -1;
}

void PtyServer::Run(SerialDevice& device, const std::atomic<bool>& stop, const std::function<bool()>& keepGoing)
{
    std::vector<std::uint8_t> input(4096);
    std::vector<std::uint8_t> reply;
    while (master_ >= 0 && !stop.load()) {
        pollfd pfd {master_, POLLIN, 0};
        // Wake up now and then to notice a stop request.
        const int ready = poll(&pfd, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            Raise(errno);
        if (ready == 0)
            continue;
        const ssize_t count = read(master_, input.data(), input.size());
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            return;
        reply.clear();
        const std::int64_t now = MonotonicNs();
        for (ssize_t i = 0; i < count; ++i)
            device.Receive(input[static_cast<std::size_t>(i)], now, reply);
        std::size_t sent = 0;
        while (sent < reply.size() && !stop.load()) {
            const ssize_t written = write(master_, reply.data() + sent, reply.size() - sent);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && errno == EAGAIN) {
                // A station that reads nothing fills the terminal: the wait for room
                // wakes up now and then to notice a stop request, as the wait for input.
                pollfd room {master_, POLLOUT, 0};
                if (poll(&room, 1, 100) < 0 && errno != EINTR)
                    Raise(errno);
                continue;
            }
            if (written < 0)
                Raise(errno);
            sent += static_cast<std::size_t>(written);
        }
        if (keepGoing && !keepGoing())
            return;
    }
}
