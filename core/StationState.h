#pragma once
// Run-time state of the main window that the tests, the loaders and the dialogs share.
#include <array>
#include <cstdint>

inline constexpr std::intptr_t kInvalidHandle = -1;

struct StationState {
    std::uint16_t FLptBase = 0x378;  // data register; status at +1, control at +2
    std::int64_t FNsPerTick = 1;     // length of a counter tick, never below 1
    std::int32_t FErrorCount = 0;    // failed tests since the results were last cleared
    std::int32_t FAbortRequested = 0;  // progress dialog answer: 0 none, 1 OK, 2 abort
    bool FPumpMessages = false;      // a long operation lets the window handle messages
    std::intptr_t FUpoHandle = kInvalidHandle;  // open receiver
    std::array<std::uint8_t, 512> FEepromImage{};  // the unit's EEPROM between the two loads
    // Whether the settings block in FEepromImage is unusable: true until a unit's block
    // was read with a right checksum.
    bool SavedParamsInvalid = true;
};
