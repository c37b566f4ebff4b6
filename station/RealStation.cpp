#include "RealStation.h"

#include "platform/DataFolder.h"
#include "platform/SerialPortPosix.h"

std::string RealStationBackupFolder()
{
    return StationDataFolder() + "/eeprom";
}

RealStation::RealStation()
    : hard_(MakePpdevPortIo()),
      beeper_(MakeConsoleBeeper(clock_)),
      ports_(std::make_unique<PosixSerialPortFactory>())
{
    files_.eepromBackupFolder = RealStationBackupFolder();
    files_.recordsFolder = StationDataFolder();
}
