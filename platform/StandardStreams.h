#pragma once
// Standard output and standard error carry the program's texts as UTF-8 bytes, exactly
// as written, on every platform: a script that reads the log copy or a usage error gets
// the same bytes from a Linux and a Windows station (no "\r" added before each line end,
// no conversion to a code page). Call once at start, before anything is written.
void UseByteExactStandardStreams();
