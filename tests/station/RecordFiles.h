#pragma once
// What the records' tests read back: files whole or line by line, the journal's CSV lines
// split into fields the way a spreadsheet or Python's csv module splits them, local
// calendar times, and a file size limit that plays a full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace records_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Seconds since 1970 of a local date and time.
inline std::int64_t Local(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

inline std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// The file's lines without their ends (LF or CR LF).
inline Lines ReadLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    Lines lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The records of a journal text, each split into its fields: ";" between fields, a quoted
// field may hold ";", doubled quotes and line ends; every record ends in CR LF. Nothing
// when the text is not such a journal (a bare LF, a stray quote, a missing end).
inline std::optional<std::vector<Lines>> ParseJournal(const std::string& text)
{
    std::vector<Lines> records;
    Lines fields;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            if (!field.empty())
                return std::nullopt;
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"')
                        ++i;
                    else
                        break;
                }
                field += text[i];
            }
            ++i;
            if (i < text.size() && text[i] != ';' && text[i] != '\r')
                return std::nullopt;
            continue;
        }
        if (text[i] == ';') {
            fields.push_back(field);
            field.clear();
        } else if (text[i] == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                return std::nullopt;
            ++i;
            fields.push_back(field);
            field.clear();
            records.push_back(fields);
            fields.clear();
        } else if (text[i] == '\n') {
            return std::nullopt;
        } else {
            field += text[i];
        }
        ++i;
    }
    if (!fields.empty() || !field.empty())
        return std::nullopt;
    return records;
}

// The regular files of a folder, by name.
// The names of the records' files in a folder; the writers' hidden bookkeeping (the
// installation that took a station's name, a temporary file) is left out.
inline Lines FileNames(const fs::path& folder)
{
    Lines names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->path().filename().string().starts_with("."))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
// While it lives, no file of this process may grow past `bytes` more than `path` holds
// now, and a write past that fails instead of ending the process, as on a full disk.
// (A POSIX file size limit: Windows has none, so the full-disk cases are POSIX tests.)
#define TESTPN_HAS_ROOM_LEFT 1
class RoomLeft {
public:
    RoomLeft(const fs::path& path, rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = fs::exists(path) ? static_cast<rlim_t>(fs::file_size(path)) : 0;
        rlimit limit = saved_;
        limit.rlim_cur = size + bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~RoomLeft()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    RoomLeft(const RoomLeft&) = delete;
    RoomLeft& operator=(const RoomLeft&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = nullptr;
};
#endif

}  // namespace records_test
