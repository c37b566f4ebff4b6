#pragma once
// The operator's text for a system failure the tests provoke, named by its errno value.
// On Linux these are the station's own Russian texts; on Windows the system's own, in
// the language of the system the tests run on.
#include "platform/SystemError.h"

#include <cerrno>
#include <string>

inline std::string SystemText(int errnoValue)
{
    return SystemErrorText(SystemErrorFromErrno(errnoValue));
}
