#pragma once
// The Windows serial backend: the system's COM ports, opened as \\.\COMn (so COM10 and
// above open too), exclusively and without overlapped I/O. The read and write timeouts
// are the port's own COMMTIMEOUTS, and the line aborts reads and writes on a line error
// until the port is opened anew.
#include "SerialPort.h"

class Win32SerialPortFactory final : public SerialPortFactory {
public:
    std::unique_ptr<SerialPort> Open(const std::string& name) override;
};
