#include "StandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

// The C runtime opens the standard streams in text mode, which turns every "\n" into
// "\r\n"; binary mode leaves the bytes alone.
void UseByteExactStandardStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}
