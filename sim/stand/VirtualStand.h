#pragma once
// The simulated test stand on the parallel port: the data and control registers read
// back what was written, the status register shows the inputs the simulation drives
// (the unit's IND output and telephone relay, the network controller's reply line).
// The stand answers only at its own base address; elsewhere the bus reads 0xFF.
#include "platform/PortIo.h"
#include "sim/Recorder.h"
#include "sim/stand/StandNetLines.h"

#include <cstdint>
#include <vector>

class VirtualStand final : public PortIo {
public:
    struct Access {
        bool write;
        std::uint16_t port;
        std::uint8_t value;
        bool operator==(const Access&) const = default;
    };

    explicit VirtualStand(std::uint16_t base = 0x378) : base_(base) {}

    void OpenDriver() override { active_ = driverPresent_; }
    bool ActiveHW() const override { return active_; }
    void CloseDriver() override { active_ = false; }
    bool PortPresent(std::uint16_t base) const override { return base == base_; }
    std::uint8_t GetPortByte(std::uint16_t port) override;
    void SetPortByte(std::uint16_t port, std::uint8_t value) override;

    // A machine without the port driver.
    void SetDriverPresent(bool present) { driverPresent_ = present; }

    std::uint16_t Base() const { return base_; }
    std::uint8_t Data() const { return data_; }
    std::uint8_t Control() const { return control_; }

    // The network controller on NetClock, NetData and NetReply; without one, NetReply
    // reads as SetNetReply left it.
    void AttachNetController(StandNetLines* controller) { net_ = controller; }

    // The unit's two outputs, when a unit is wired to the stand: read at every reading
    // of the status register, so they follow the unit's operations on the clock. Without
    // one, IND and the relay level stay as SetInd and SetPhoneRelay left them.
    class UnitOutputs {
    public:
        virtual ~UnitOutputs() = default;
        virtual bool Ind() = 0;
        virtual bool PhoneRelay() = 0;
    };
    void WireUnit(UnitOutputs* unit) { unit_ = unit; }

    // Inputs driven by the unit and the network controller.
    void SetInd(bool level) { SetStatusBit(0x80, level); }
    void SetPhoneRelay(bool level) { SetStatusBit(0x40, level); }
    void SetNetReply(bool level) { SetStatusBit(0x20, level); }
    std::uint8_t Status() const { return status_; }
    // The status register as the station last read it, NetReply included.
    std::uint8_t StatusRead() const { return statusRead_; }
    void SetStatus(std::uint8_t status) { status_ = status; }

    // The accesses in order, for tests that check what the program did to the port: the
    // latest Recorder::kDefaultLimit of them, while recording (from the start unless
    // switched off; the virtual station switches it off, as the stand is polled in loops).
    std::vector<Access> Accesses() const { return accesses_.Entries(); }
    void ClearAccesses() { accesses_.Clear(); }
    void SetRecording(bool on) { accesses_.SetOn(on); }
    bool Recording() const { return accesses_.On(); }
    void SetRecordLimit(std::size_t entries) { accesses_.SetLimit(entries); }

private:
    std::uint8_t StatusNow();
    void SetStatusBit(std::uint8_t mask, bool level)
    {
        status_ = static_cast<std::uint8_t>(level ? (status_ | mask) : (status_ & ~mask));
    }

    std::uint16_t base_;
    bool driverPresent_ = true;
    bool active_ = false;
    std::uint8_t data_ = 0xFF;  // power-up contents are whatever the port left; idle sets them
    std::uint8_t control_ = 0xFF;
    std::uint8_t status_ = 0x00;
    std::uint8_t statusRead_ = 0x00;
    UnitOutputs* unit_ = nullptr;
    Recorder<Access> accesses_ {true};
    StandNetLines* net_ = nullptr;
};
