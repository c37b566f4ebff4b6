#include "RealStation.h"

#include "platform/DataFolder.h"
#include "platform/SystemError.h"
#include "platform/UpoTransportLibusb.h"

std::string RealStationBackupFolder()
{
    return StationDataFolder() + "/eeprom";
}

RealStation::RealStation()
    : hard_(MakeStationPortIo()),
      beeper_(MakeStationBeeper(clock_)),
      ports_(MakeStationSerialPorts())
{
    files_.eepromBackupFolder = RealStationBackupFolder();
    files_.recordsFolder = StationDataFolder();
    receivers_ = MakeLibusbUpoTransport();
    // Without a USB layer there are no receivers; the message test then says why.
    if (!receivers_)
        receivers_ = std::make_unique<NoUpoTransport>(LastSystemError());
}
