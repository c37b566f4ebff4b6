#pragma once
// The last system error of the calling thread, the way the operating system keeps it
// for the station's code: device layers record the code of their failure here, and the
// component that decides to raise it turns the code into the operator's text.
//
// Codes are the platform's own (errno values on POSIX).
#include <string>

// Code of the last failure recorded on this thread; 0 when none was.
int LastSystemError();
void SetLastSystemError(int code);

// The operator's text for a system error code. The station's operators read Russian,
// so the failures a serial or USB device commonly produces have Russian texts worded
// the way they know them from Windows; other codes fall back to the C library's text.
// At most 255 characters, without a trailing line end.
std::string SystemErrorText(int code);
