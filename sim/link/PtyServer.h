#pragma once
// Serves a simulated serial device on a pseudo-terminal, so a program opens the
// terminal's slave end as it would open a real serial port and talks to the device
// through the real serial layer.
#include "sim/link/SerialDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class PtyServer {
public:
    PtyServer();  // opens the pseudo-terminal; StationError when the system refuses
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Path of the slave end, e.g. /dev/pts/3: the name to open.
    const std::string& SlavePath() const { return slavePath_; }

    // Passes received bytes to the device and sends its replies back until stop is
    // set or keepGoing (asked after every batch of received bytes) says no.
    void Run(SerialDevice& device, const std::atomic<bool>& stop, const std::function<bool()>& keepGoing = {});

    // The device vanishes: the terminal is torn down and its path disappears.
    void Close();

private:
    int master_ = -1;
    int slave_ = -1;  // held open so the master never sees a hangup between the station's openings
    std::string slavePath_;
};
