/*
 * Reads a whole text file under a size limit and cuts it into lines, the cutting being usable
 * alone on text already in memory.
 */
#include "TextFile.h"

#include "platform/RegularFile.h"
#include "platform/StationError.h"

std::vector<std::string> LoadTextLines(const std::string& path)
{
    std::string contents;
    try {
        contents = ReadRegularFile(path, kLargestFirmwareFile);
    } catch (const StationError& e) {
        throw StationError("Не удается открыть файл \"" + path + "\". " + e.what());
    }
    return SplitTextLines(contents);
}

std::vector<std::string> SplitTextLines(const std::string& contents)
{
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
            pending = false;
            // CR LF is one line end: "a\r\nb" gives "a" and "b", where without the skip an empty
            // line would stand between them.
            if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
            pending = true;
        }
    }
    // Text after the last line end is still a line, while "a\n" gives just "a".
    if (pending)
        lines.push_back(line);
    return lines;
}
