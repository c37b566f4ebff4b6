#pragma once
// The POSIX serial backend: termios and poll. Port names resolve as SerialPortNames.h
// says. Opening takes the device exclusively (flock, and TIOCEXCL against other
// openers that do not lock), switches the line to raw 8 data bits, and asks a USB
// adapter for low latency where its driver allows: every programmer command is one
// round trip, and the adapters' default latency timer of 16 ms would make a flash load
// take minutes.
#include "SerialPort.h"

class PosixSerialPortFactory final : public SerialPortFactory {
public:
    std::unique_ptr<SerialPort> Open(const std::string& name) override;
};
