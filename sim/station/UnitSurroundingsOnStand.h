#pragma once
// What the unit's firmware meets around it on the stand: its supply and load (sim/power),
// and the receiver that must take the calls of its message series. A series whose calls
// reached a receiver that was not receiving (no start of reception, or a stop since) ends
// as the unit ends it when nobody answers: result 12, "Нет ответа от RQ550L"; one whose
// message the receiver took the call for and never heard (lost to the attenuation) ends
// as the unit ends it without the receiver's acknowledgement: 13, "Нет подтверждения от
// RQ550L".
#include "sim/power/UnitSupply.h"
#include "sim/receiver/TelephoneLine.h"
#include "sim/unit/UnitSurroundings.h"
#include "sim/unit/UnitVocabulary.h"

class UnitSurroundingsOnStand final : public UnitSurroundings {
public:
    UnitSurroundingsOnStand(UnitSupply& supply, const TelephoneLine& line) : supply_(supply), line_(line) {}
    void Arrived(std::uint16_t word, std::int64_t nowNs, std::int64_t endNs) override
    {
        supply_.Arrived(word, nowNs, endNs);
    }
    std::optional<std::int64_t> EndsAt(std::uint16_t word) const override { return supply_.EndsAt(word); }
    std::uint8_t Result(std::uint16_t word, std::uint8_t scripted) override
    {
        if (word == kUnitSeriesCommand && scripted == 0 && line_.CallUnanswered())
            return kUnitResultNoReceiver;
        if (word == kUnitSeriesCommand && scripted == 0 && line_.MessageUnacknowledged())
            return kUnitResultNoAcknowledgement;
        return supply_.Result(word, scripted);
    }

private:
    UnitSupply& supply_;
    const TelephoneLine& line_;
};
