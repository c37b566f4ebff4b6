#pragma once
// What a procedure works with: the operator's side, the shared state, the clock, the
// links to the devices and the action list. The station builds it once and hands it to
// every procedure; a new device joins the station here.
#include "core/Actions.h"
#include "core/Shell.h"
#include "core/StationState.h"
#include "platform/Clock.h"
#include "station/StationDevices.h"

#include <span>

class NetController;
class Stand;
class TAVRLoader;
class UooChannel;

struct StationContext {
    Shell& shell;
    StationState& state;
    Clock& clock;
    Stand& stand;
    TAVRLoader& AVRLoader;
    UooChannel& uoo;
    NetController& net;  // the stand's power-line network controller
    const StationFiles& files;
    // The action list in its order, for the sequence that runs the tests in a row.
    std::span<const ActionInfo> actions;
};
