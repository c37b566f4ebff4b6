#pragma once
// A serial line to one device, opened exclusively by name.
//
// Every operation reports failure by returning false and recording the system error
// code with SetLastSystemError (platform/SystemError.h); the caller decides whether
// and how to raise it. A read that returns fewer bytes than asked is not a failure.
//
// Ownership: a SerialPort is the open line; destroying it closes the line and frees
// the device for the next opener. Nothing is shared between two ports.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

enum class SerialParity : std::uint8_t { None, Odd, Even };

struct SerialLineSettings {
    std::uint32_t BaudRate = 19200;
    std::uint8_t DataBits = 8;
    SerialParity Parity = SerialParity::None;
    std::uint8_t StopBits = 2;  // 1 or 2
    // No hardware (RTS/CTS, DTR/DSR) and no software (XON/XOFF) flow control is ever
    // used by the station; the modem lines are driven by hand through SetDtr/SetRts.
};

// Read and write timeouts in milliseconds, in the manner of the Windows COMMTIMEOUTS:
// a read of n bytes ends early when more than ReadIntervalMs pass between two received
// bytes, and after ReadConstantMs + ReadPerByteMs * n in any case; a write of n bytes
// gives up after WriteConstantMs + WritePerByteMs * n. Zero disables that part
// (all read parts zero: a read waits until the bytes came).
struct SerialTimeouts {
    std::uint32_t ReadIntervalMs = 0;
    std::uint32_t ReadPerByteMs = 0;
    std::uint32_t ReadConstantMs = 0;
    std::uint32_t WritePerByteMs = 0;
    std::uint32_t WriteConstantMs = 0;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual bool ApplySettings(const SerialLineSettings& settings) = 0;
    // A line the device does not have (a pseudo-terminal has no modem lines) is not a failure.
    virtual bool SetDtr(bool active) = 0;
    virtual bool SetRts(bool active) = 0;
    virtual bool ApplyTimeouts(const SerialTimeouts& timeouts) = 0;

    // Blocks until all of data is handed to the line or the write timeout passes;
    // written tells how many bytes went.
    virtual bool Write(std::span<const std::uint8_t> data, std::size_t& written) = 0;
    // Blocks until buffer is full or a read timeout ends the read; never stores past
    // the end of buffer. received tells how many bytes arrived.
    virtual bool Read(std::span<std::uint8_t> buffer, std::size_t& received) = 0;
};

class SerialPortFactory;

// The system's serial ports: termios on POSIX, the COM ports on Windows.
std::unique_ptr<SerialPortFactory> MakeStationSerialPorts();

class SerialPortFactory {
public:
    virtual ~SerialPortFactory() = default;
    // Opens the named port for reading and writing, exclusively. nullptr on failure,
    // with the system error recorded.
    virtual std::unique_ptr<SerialPort> Open(const std::string& name) = 0;
};
