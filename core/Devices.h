#pragma once
// The devices a station talks to. The real station hands in the operating system's
// backends, the virtual station its simulations; nothing above cares which.
#include "platform/Beeper.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/SerialPort.h"

struct StationDevices {
    Clock& clock;
    PortIo& hard;  // the parallel-port driver
    Beeper& beeper;
    SerialPortFactory& ports;  // the programmer's COM ports
};
