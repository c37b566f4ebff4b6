#pragma once
// The station's texts are UTF-8; Windows takes names and gives texts in UTF-16. Every
// name handed to a Win32 call goes through here, so a firmware file or a scenario with
// a Cyrillic name opens as it is, whatever the system's ANSI code page.
#include <string>

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
