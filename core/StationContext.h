#pragma once
// What a procedure works with: the operator's side, the shared state, the clock and the
// links to the devices. The station builds it once and hands it to every procedure.
#include "core/Devices.h"
#include "core/Shell.h"
#include "core/StationState.h"
#include "platform/Clock.h"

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
    const StationFiles& files;
};
