#pragma once
// Single-byte access to I/O ports, the only thing the stand needs of a port driver.
// Reads and writes report no errors: a port that cannot be reached reads 0xFF and
// swallows writes, as an absent ISA port would.
#include <cstdint>
#include <memory>

class PortIo {
public:
    virtual ~PortIo() = default;

    // Opens the driver; ActiveHW tells afterwards whether it is usable.
    virtual void OpenDriver() = 0;
    virtual bool ActiveHW() const = 0;
    virtual void CloseDriver() = 0;

    // Whether a port of the machine has its base at this address. A driver that reaches
    // every address (the virtual stand) says yes to all.
    virtual bool PortPresent(std::uint16_t /*base*/) const { return true; }

    virtual std::uint8_t GetPortByte(std::uint16_t port) = 0;
    virtual void SetPortByte(std::uint16_t port, std::uint8_t value) = 0;
};

// The station's port driver on this system: ppdev on Linux, the DriverLINX Port I/O
// library (DLPortIO.dll) on Windows.
std::unique_ptr<PortIo> MakeStationPortIo();

// Linux ppdev: each I/O address is mapped to the parport whose base it falls on.
std::unique_ptr<PortIo> MakePpdevPortIo();
