#pragma once
// The last system error of the calling thread, the way the operating system keeps it
// for the station's code: device layers record the code of their failure here, and the
// component that decides to raise it turns the code into the operator's text.
//
// Codes are the platform's own: errno values on POSIX, GetLastError codes on Windows.
// Code that meets a C library errno (std::filesystem, the simulated devices) turns it
// into the platform's code with SystemErrorFromErrno before it records or shows it, so
// an errno is never read as a Windows code.
#include <exception>
#include <string>
#include <system_error>

// Code of the last failure recorded on this thread; 0 when none was.
int LastSystemError();
void SetLastSystemError(int code);

// The platform's code for a C library errno value: the value itself on POSIX, the
// corresponding Windows code on Windows.
int SystemErrorFromErrno(int errnoValue);

// The platform's code for the standard library's error code (std::filesystem reports
// errno values on some platforms and system codes on others).
int SystemErrorFromCode(const std::error_code& code);

// The operator's text for a system error code. On Windows it is the system's own text
// in its default language. Elsewhere the station's operators would get the C library's
// English, so there every failure a device, a file or the data folder can produce has a
// Russian text, worded the way they know it from Windows. A code without a text reads
// "Системная ошибка с кодом N." At most 255 characters, without a trailing line end.
std::string SystemErrorText(int code);

// The operator's text for an exception the station catches to show it: the station's
// own errors carry their text already; an allocation failure and a system error carry
// the library's English, so they are given their Russian text here.
std::string OperatorText(const std::exception& error);
