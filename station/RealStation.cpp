/*
 * Creates the station's devices and derives its file locations from the data folder, except the
 * journal's, which the caller gives.
 */
#include "RealStation.h"

#include "platform/DataFolder.h"
#include "platform/UpoTransport.h"
#include "platform/Utf8Path.h"

std::string RealStationBackupFolder()
{
    return JoinPath(StationDataFolder(), "eeprom");
}

// The beeper is built on clock_, which must therefore stay declared before it.
RealStation::RealStation(std::string journalFolder)
    : hard_(MakeStationPortIo()),
      beeper_(MakeStationBeeper(clock_)),
      ports_(MakeStationSerialPorts())
{
    files_.eepromBackupFolder = RealStationBackupFolder();
    files_.recordsFolder = StationDataFolder();
    files_.waitingUnitFile = JoinPath(StationDataFolder(), kWaitingUnitFileName);
    files_.journalFolder = std::move(journalFolder);
    receivers_ = MakeStationUpoTransport();
}
