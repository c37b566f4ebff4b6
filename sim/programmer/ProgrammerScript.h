#pragma once
// Which programmer the station meets on its COM port, as a scenario tells it (the
// statement "programmer", sim/programmer/ProgrammerStatements.cpp).
#include <cstdint>

enum class ProgrammerScript : std::uint8_t {
    Simulated,  // the simulated programmer, answering as it should
    Real,       // a real one on the settings' COM port: the program entry's choice, at start only
    Silent,     // the port opens, the programmer answers nothing (its transmit line is dead)
    Absent,     // the port cannot be opened: the USB serial adapter is unplugged
};
