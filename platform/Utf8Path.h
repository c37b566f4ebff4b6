#pragma once
// The station keeps file names as UTF-8 text. std::filesystem::path built from a plain
// string reads it in the system's ANSI code page on Windows, which garbles a Cyrillic
// name; these go through char8_t, which is UTF-8 on every platform.
#include <filesystem>
#include <string>

inline std::filesystem::path PathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A path as the station names it to the operator (the log, the boxes, the journal): with
// the platform's own separators throughout ("C:\\data\\eeprom" on Windows), whichever a
// setting, a file dialog or the command line gave.
inline std::string NativePath(const std::string& path)
{
    return Utf8FromPath(PathFromUtf8(path).make_preferred());
}

// A name inside a folder, named as NativePath names it.
inline std::string JoinPath(const std::string& folder, const std::string& name)
{
    return Utf8FromPath((PathFromUtf8(folder) / PathFromUtf8(name)).make_preferred());
}
