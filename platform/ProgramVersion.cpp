#include "StationIdentity.h"

// Written at configure time (cmake/ProgramVersion.cmake), and included here only: a new
// commit rebuilds this one file.
#include "TestPN420Version.h"

std::string ProgramVersion()
{
    return TESTPN420_VERSION;
}
