#pragma once
// The last system error of the calling thread, the way the operating system keeps it
// for the station's code: device layers record the code of their failure here, and the
// component that decides to raise it turns the code into the operator's text.
//
// Codes are the platform's own (errno values on POSIX).
#include <exception>
#include <string>

// Code of the last failure recorded on this thread; 0 when none was.
int LastSystemError();
void SetLastSystemError(int code);

// The operator's text for a system error code. The station's operators read Russian,
// so every failure a device, a file or the data folder can produce has a Russian text,
// worded the way they know it from Windows where Windows has one; a code without one
// reads "Системная ошибка с кодом N." The C library's English never reaches them.
// At most 255 characters, without a trailing line end.
std::string SystemErrorText(int code);

// The operator's text for an exception the station catches to show it: the station's
// own errors carry their text already; an allocation failure and a system error carry
// the library's English, so they are given their Russian text here.
std::string OperatorText(const std::exception& error);
