#pragma once
// How the station's port names map to devices on POSIX.
//
// The operator picks "COM1".."COM8", the names the station has always shown. On POSIX
// each may be a symlink in the ports folder to the real device, e.g.
//   ~/.config/Kelvorn/TestPN420/ports/COM3 -> /dev/ttyUSB0
// and without a symlink COMn is the n-th on-board port, /dev/ttyS(n-1).
// An absolute path names the device directly (tests, a pseudo-terminal). Every other
// name resolves to nothing: guessing at relative paths would open files in whatever
// directory the program was started from.
#include <string>

// The ports folder: $XDG_CONFIG_HOME/Kelvorn/TestPN420/ports, or $HOME/.config/...
// when XDG_CONFIG_HOME is unset, empty or not absolute. Empty when neither is usable.
std::string SerialPortsFolder(const char* xdgConfigHome, const char* home);

// The device path for a port name, or empty text when the name names no port.
// "COM" is matched in any letter case, like the Windows names it stands for.
std::string ResolveSerialPortPath(const std::string& name, const char* xdgConfigHome, const char* home);

// The same, taking the folder from the process environment.
std::string ResolveSerialPortPath(const std::string& name);
