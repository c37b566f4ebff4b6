#pragma once
#include "context/StationContext.h"

#include <optional>
#include <string>

// "Передача": requests to the unit while the operator tunes its transmitter; the log
// tells each time the link comes up or goes down.
void ActTRPNetExecute(StationContext& ctx);

// Whether the unit is heard, from one request after another: three answers in a row
// bring the link up, three losses in a row take it down.
class TransmissionLink {
public:
    // The log line the request's outcome calls for, if any.
    std::optional<std::string> Request(bool answered);
    bool Up() const { return up_; }

private:
    bool up_ = false;
    int inARow_ = 0;  // answers while down, losses while up
};
