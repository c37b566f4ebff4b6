#pragma once
// Tests that hand the station a FIFO must not hang the suite when the station waits on
// it: the call runs on its own thread, and if it has not returned in time, the FIFO is
// opened for writing and closed again, which ends any opening or reading blocked on it.
#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

// Runs `call`; true when it returned within `patience`.
template <class Call>
bool ReturnsAtOnce(const std::string& fifo, Call call, std::chrono::milliseconds patience = std::chrono::seconds(5))
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(patience) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Keep knocking until the waiting reader lets the writer in, then end its wait.
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    done.get();
    return false;
}
