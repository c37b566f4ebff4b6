#pragma once
// A port driver that names the library it came through and says why it could not open,
// as the Windows driver does, over the virtual stand that does the actual work.
#include "platform/PortIo.h"

#include <string>

class NamedPortDriver final : public PortIo {
public:
    NamedPortDriver(PortIo& stand, std::string name, std::string problem = {})
        : stand_(stand), name_(std::move(name)), problem_(std::move(problem))
    {
    }

    void OpenDriver() override { stand_.OpenDriver(); }
    bool ActiveHW() const override { return stand_.ActiveHW(); }
    void CloseDriver() override { stand_.CloseDriver(); }
    bool PortPresent(std::uint16_t base) const override { return stand_.PortPresent(base); }
    std::string DriverName() const override { return ActiveHW() ? name_ : std::string(); }
    std::string DriverProblem() const override { return ActiveHW() ? std::string() : problem_; }
    std::uint8_t GetPortByte(std::uint16_t port) override { return stand_.GetPortByte(port); }
    void SetPortByte(std::uint16_t port, std::uint8_t value) override { stand_.SetPortByte(port, value); }

private:
    PortIo& stand_;
    std::string name_;
    std::string problem_;
};
