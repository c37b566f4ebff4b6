#pragma once
// The network controller as the stand's lines reach it: it sees every write to the data
// and control registers (NetData is data bit 0, NetClock control bit 0) and drives the
// NetReply input (status bit 5). It is asked at every reading of the status register, so
// it sees when the station reads the line as well as what it reads.
#include <cstdint>

class StandNetLines {
public:
    virtual ~StandNetLines() = default;
    virtual void LinesChanged(std::uint8_t data, std::uint8_t control) = 0;
    virtual bool ReadReply() = 0;
};
