#include "StandardStreams.h"

// POSIX streams pass bytes as they are.
void UseByteExactStandardStreams() {}
