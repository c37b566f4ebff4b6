#pragma once
// The station's own hardware: the operating system's clock, parallel-port driver,
// speaker, COM ports and USB receivers, and the data folder where every EEPROM image
// read from a unit is kept.
#include "platform/Beeper.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/SerialPort.h"
#include "platform/UpoTransport.h"
#include "context/StationDevices.h"

#include <memory>

class RealStation {
public:
    // `journalFolder`: where the verdict journal goes (a share of several stations, say);
    // empty: journal/ in the data folder.
    explicit RealStation(std::string journalFolder = {});
    RealStation(const RealStation&) = delete;
    RealStation& operator=(const RealStation&) = delete;

    StationDevices Devices() { return {clock_, *hard_, *beeper_, *ports_, files_, &wallClock_, receivers_.get()}; }

private:
    RealClock clock_;
    SystemWallClock wallClock_;
    std::unique_ptr<PortIo> hard_;
    std::unique_ptr<Beeper> beeper_;
    std::unique_ptr<SerialPortFactory> ports_;
    StationFiles files_;
    std::unique_ptr<UpoTransport> receivers_;
};

// Where the real station keeps the EEPROM backups: eeprom/ in the data folder.
std::string RealStationBackupFolder();
