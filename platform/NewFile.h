#pragma once
// Files that must appear whole and never over another file: the EEPROM backups, which
// several stations may write into one shared folder at the same moment. Each call
// returns 0 or the platform's system error code (SystemError.h). Names are UTF-8.
#include <string>

// Creates the folder and its parents where they are missing.
int CreateFolders(const std::string& folder);

// Writes `contents` into a new file with a name of its own in `folder` and flushes it to
// the disk; `temporary` receives its name (also on a failure, for the message). A file
// that could not be written whole is removed again.
int WriteTemporaryFile(const std::string& folder, const std::string& contents, std::string& temporary);

// Gives the file `temporary` the name `path`, never over an existing file.
int PlaceUnderNewName(const std::string& temporary, const std::string& path);

// Gives the file `temporary` the name `path`, replacing a file of that name in one step:
// a reader finds the old file or the new one, whole, never a part of either.
int ReplaceWithFile(const std::string& temporary, const std::string& path);
// Whether a failure of PlaceUnderNewName means that the name is taken.
bool NameTaken(int code);

void RemoveFile(const std::string& path);
// Removes the file at `path`; 0 also when there was none.
int RemoveFileIfPresent(const std::string& path);

// Creates a new folder that only this user may use, named `prefix` and a unique suffix,
// in the system's folder for temporary files; its path, or empty text on a failure.
std::string CreatePrivateTempFolder(const std::string& prefix);
