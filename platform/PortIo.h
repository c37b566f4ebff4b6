#pragma once
// Single-byte access to I/O ports, the only thing the stand needs of a port driver.
// Reads and writes report no errors: a port that cannot be reached reads 0xFF and
// swallows writes, as an absent ISA port would.
#include <cstdint>
#include <memory>
#include <string>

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

    // The library the driver was reached through (on Windows "inpoutx64.dll", say), for
    // the device check; empty where the driver has no such name (ppdev, the virtual stand).
    virtual std::string DriverName() const { return {}; }
    // Why the driver could not be opened, in the operator's words, where more can be said
    // than that it was not found; empty otherwise.
    virtual std::string DriverProblem() const { return {}; }

    virtual std::uint8_t GetPortByte(std::uint16_t port) = 0;
    virtual void SetPortByte(std::uint16_t port, std::uint8_t value) = 0;
};

// The station's port driver on this system: ppdev on Linux; on Windows a library with
// the DriverLINX Port I/O functions (DLPortIO.dll, or InpOut's inpoutx64.dll).
std::unique_ptr<PortIo> MakeStationPortIo();

// Linux ppdev: each I/O address is mapped to the parport whose base it falls on.
std::unique_ptr<PortIo> MakePpdevPortIo();
