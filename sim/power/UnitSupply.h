#pragma once
// The unit's own supply and the load on its 12 V terminal, as the power-supply test
// meets them on the bench.
//
// Revision 5 and lower: the test asks the operator to switch the unit's supply off and,
// after the unit's beep, on again, while an external 3 V supply keeps the firmware
// running. The operator here does it on the scenario's times: off a while after the
// test's 3900 reached the unit (the prompt comes up right after it), on again a while
// after it went off. A switching the unit would no longer see (the 3900 operation has
// ended or another word came first) is not done. The 3900 operation ends, with the
// scenario's result, once the supply is back. While the supply is off the stand's
// network controller answers nothing, as on the bench.
//
// Revision 6 and higher: the unit measures its own supply under the load. Without the
// stand's load relay on, the 4500 and 4501 checks end with "Напряжение больше нормы" (40).
#include "platform/Clock.h"
#include "sim/controller/NetworkScript.h"
#include "sim/stand/VirtualStand.h"
#include "sim/unit/UnitSurroundings.h"

#include <cstdint>
#include <optional>

class UnitSupply final : public UnitSurroundings {
public:
    UnitSupply(Clock& clock, const VirtualStand& stand, const NetworkScript& script = {});

    // Whether the unit's supply is on now.
    bool Powered() const;
    // The operator's times from now on; a switching already planned keeps its times.
    void SetScript(const NetworkScript& script);

    void Arrived(std::uint16_t word, std::int64_t nowNs, std::int64_t endNs) override;
    std::optional<std::int64_t> EndsAt(std::uint16_t word) const override;
    std::uint8_t Result(std::uint16_t word, std::uint8_t scripted) override;

    static constexpr std::uint8_t kVoltageAboveNormal = 40;

private:
    Clock& clock_;
    const VirtualStand& stand_;
    std::int64_t offAfterNs_ = 0;  // kNetNever: never
    std::int64_t onAfterNs_ = 0;
    // The switching planned for the running 3900; unset when none is.
    std::optional<std::int64_t> offAtNs_;
    std::optional<std::int64_t> onAtNs_;
};
