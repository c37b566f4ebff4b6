#pragma once
// The devices a station talks to. The real station hands in the operating system's
// backends, the virtual station its simulations; nothing above cares which.
#include "platform/Beeper.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/SerialPort.h"
#include "platform/UpoTransport.h"

#include <functional>
#include <string>

// The name of the file, in a station's data folder, of the unit that waits for its working
// firmware (firmware/WaitingUnit.h).
inline constexpr const char* kWaitingUnitFileName = "unit-waiting.txt";

// Files the station works with besides the ones the operator chooses.
struct StationFiles {
    // Every EEPROM image read from a unit is also kept here, so no unit's settings
    // are lost between the two firmware loads.
    std::string eepromBackupFolder;
    // The unit whose settings were read and not yet written back by a working-firmware
    // load, kept across a restart of the program; empty: not kept.
    std::string waitingUnitFile;
    // Firmware used when the settings name none (the virtual station brings its
    // demonstration firmware; the real station has none).
    std::string fallbackProbe20;
    std::string fallbackPN420;
    // The day's log (log/) and the verdict journal (journal/) go here; empty: none kept.
    std::string recordsFolder;
    // The verdict journal's folder, which may be a share of several stations; empty:
    // journal/ in recordsFolder.
    std::string journalFolder;
};

// Who and what runs the station, for the records. An empty field is filled in from the
// system (host name, user name) and the build (version).
struct StationIdentity {
    std::string station;
    std::string operatorName;
    std::string programVersion;
};

struct StationDevices {
    Clock& clock;
    PortIo& hard;  // the parallel-port driver
    Beeper& beeper;
    SerialPortFactory& ports;  // the programmer's COM ports
    StationFiles files{};
    // The calendar for the records; the system's when none is given.
    WallClock* wallClock = nullptr;
    // The telephone-message receivers; none when not given.
    UpoTransport* receivers = nullptr;
    StationIdentity identity{};
    // The faults a simulated station has in force, for its records; none on the real one.
    std::function<std::string()> faultsInForce{};
};
