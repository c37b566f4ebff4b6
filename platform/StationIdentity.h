#pragma once
// Who and what runs the station, as the records name it: the computer, the system user
// and this program's build. Each is read when asked; an answer the system refuses is
// an empty text (the station then says so in its own way), never an error.
#include <string>

// The computer's host name, UTF-8 (POSIX gethostname; Windows the DNS host name).
std::string StationHostName();
// The system user the program runs as, UTF-8 (POSIX the password entry of the
// effective user, else $USER; Windows GetUserNameW).
std::string StationUserName();
// The build: `git describe --tags --always --dirty` of the source tree when it was
// configured, else the project's version ("0.1").
std::string ProgramVersion();
