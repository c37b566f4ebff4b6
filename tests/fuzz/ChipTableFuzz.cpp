// The chip table's INI text: loaded as the programmer loads it, every section and key
// read back through the INI reader and the chip-table getters, and the same text given
// as a list of lines read the same.
#include "platform/StationError.h"
#include "programmer/ChipTable.h"
#include "programmer/ChipTypes.h"
#include "programmer/MemIniFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Lines the way SetText splits them: at CR, LF or CR LF.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool IsTrimmed(std::string_view name)
{
    return name.empty() || (static_cast<unsigned char>(name.front()) > ' ' && static_cast<unsigned char>(name.back()) > ' ');
}

void ReadEverything(const TMemIniFile& table)
{
    for (const std::string& section : table.ReadSections()) {
        FUZZ_CHECK(IsTrimmed(section));
        FUZZ_CHECK(table.SectionExists(section));
        for (const std::string& key : table.ReadSection(section)) {
            FUZZ_CHECK(IsTrimmed(key));
            FUZZ_CHECK(table.ValueExists(section, key));
            FUZZ_CHECK(IsTrimmed(table.ReadString(section, key, "\x01")));
            // A value either reads as a number, the same whatever the default, or not at all.
            const int a = table.ReadInteger(section, key, 0);
            const int b = table.ReadInteger(section, key, 1);
            FUZZ_CHECK(a == b || (a == 0 && b == 1));
        }
    }
    for (std::size_t n = 0; n < ChipTypeNames.size(); ++n) {
        const TChipSelection chip = SelectChip(table, ChipTypeNames[n].Ordinal);
        FUZZ_CHECK(chip.ChipType == ctUnknown || table.SectionExists(chip.Section));
        ChipSizeFlash(table, chip.ChipType, chip.Section);
        ChipSizeEEPROM(table, chip.ChipType, chip.Section);
        ChipPages(table, chip.ChipType, chip.Section);
        ChipSignatureTemplate(table, chip.ChipType, chip.Section);
        ChipPollingByte(table, chip.Section);
        for (int item = 0; item < FuseItemCount; ++item)
            ChipFuseNum(table, chip.ChipType, chip.Section, FuseItemName(static_cast<TFuseItem>(item)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TMemIniFile table;
    try {
        LoadChipTable(table, text);
    } catch (const StationError& e) {
        FUZZ_CHECK(text.empty() && std::string_view(e.what()) == "Отсутствует описание типов");
        return 0;
    }
    FUZZ_CHECK(!text.empty());
    ReadEverything(table);

    TMemIniFile fromLines;
    fromLines.SetStrings(SplitLines(text));
    FUZZ_CHECK(fromLines.ReadSections() == table.ReadSections());
    for (const std::string& section : table.ReadSections()) {
        FUZZ_CHECK(fromLines.ReadSection(section) == table.ReadSection(section));
        for (const std::string& key : table.ReadSection(section))
            FUZZ_CHECK(fromLines.ReadString(section, key, "") == table.ReadString(section, key, ""));
    }
    return 0;
}
