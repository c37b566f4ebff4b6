#include "UnitSupply.h"

#include "sim/unit/UnitVocabulary.h"

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::uint8_t kLoad12V = 0x20;  // data register

std::int64_t ToNs(std::int64_t ms)
{
    return ms == kNetNever ? kNetNever : ms * kNsPerMs;
}

}  // namespace

UnitSupply::UnitSupply(Clock& clock, const VirtualStand& stand, const NetworkScript& script)
    : clock_(clock), stand_(stand)
{
    SetScript(script);
}

void UnitSupply::SetScript(const NetworkScript& script)
{
    offAfterNs_ = ToNs(script.supplyOffAfterMs);
    onAfterNs_ = ToNs(script.supplyOnAfterMs);
}

void UnitSupply::Arrived(std::uint16_t word, std::int64_t nowNs, std::int64_t endNs)
{
    // A word that comes before the operator has switched anything means the test has gone
    // on without the prompt (an early end, an abort): the operator leaves the supply alone.
    if (offAtNs_ && nowNs < *offAtNs_) {
        offAtNs_.reset();
        onAtNs_.reset();
    }
    if (word != kUnitPowerTest || offAfterNs_ == kNetNever)
        return;
    // Once the supply is off the operator puts it back whatever the station does.
    if (offAtNs_ && (!onAtNs_ || nowNs < *onAtNs_))
        return;
    const std::int64_t offAt = nowNs + offAfterNs_;
    // An operation that ends before the prompt would be answered leaves nothing to do.
    if (endNs != kUnitNeverEnds && endNs <= offAt)
        return;
    offAtNs_ = offAt;
    onAtNs_.reset();
    if (onAfterNs_ != kNetNever)
        onAtNs_ = offAt + onAfterNs_;
}

bool UnitSupply::Powered() const
{
    const std::int64_t now = clock_.NowNs();
    return !(offAtNs_ && now >= *offAtNs_ && (!onAtNs_ || now < *onAtNs_));
}

std::optional<std::int64_t> UnitSupply::EndsAt(std::uint16_t word) const
{
    // The firmware's supply check is over once it has seen the supply go and come back.
    if (word == kUnitPowerTest && offAtNs_ && onAtNs_)
        return onAtNs_;
    return std::nullopt;
}

std::uint8_t UnitSupply::Result(std::uint16_t word, std::uint8_t scripted)
{
    const bool voltageCheck = word == 0x4500 || word == 0x4501;
    if (voltageCheck && scripted == 0 && (stand_.Data() & kLoad12V) == 0)
        return kVoltageAboveNormal;
    return scripted;
}
