// Intel HEX: a firmware file as the loads read it (lines split by LoadTextLines), read
// into images of the sizes the station uses, by both readers (the one that stores and
// the one that only checks), and what the reader accepted written back by BinToHex
// and read again.
#include "firmware/TextFile.h"
#include "platform/StationError.h"
#include "programmer/IntelHex.h"
#include "tests/fuzz/FuzzCheck.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::optional<int> highest;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

bool IsReaderMessage(std::string_view text)
{
    return StartsWith(text, "Ошибка в формате файла, строка ") ||
           StartsWith(text, "Выход адреса за границу, строка ") ||
           StartsWith(text, "Ошибка контрольной суммы, строка ") || text == "Преждевременный конец файла";
}

template <typename Read>
Outcome Run(Read read)
{
    try {
        return {read(), {}};
    } catch (const StationError& e) {
        FUZZ_CHECK(IsReaderMessage(e.what()));
        return {std::nullopt, e.what()};
    }
}

const std::string& InputFile()
{
    static const std::string path = "/tmp/testpn420-fuzz-intel-hex-" + std::to_string(::getpid()) + ".hex";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::vector<std::string> lines = LoadTextLines(InputFile());
    ::unlink(InputFile().c_str());

    // No room, the EEPROM, the flash of the station's chip.
    for (const int length : {-1, 0, 512, 16384}) {
        const std::size_t room = static_cast<std::size_t>(length < 0 ? 0 : length);
        std::vector<std::uint8_t> image(room, 0x5A);
        const Outcome stored = Run([&] { return HexToBin(lines, image, length); });
        const Outcome checked = Run([&] { return HexToBin(lines, length); });
        FUZZ_CHECK(stored == checked);
        if (!stored.highest)
            continue;
        FUZZ_CHECK(*stored.highest >= 0 && *stored.highest <= std::max(length, 0));

        // What was read goes out as the EEPROM backups and the programmer write it,
        // and comes back the same.
        std::vector<std::string> written;
        BinToHex(written, image, *stored.highest);
        std::vector<std::uint8_t> again(room, 0x00);
        const Outcome reread = Run([&] { return HexToBin(written, again, length); });
        FUZZ_CHECK(reread == stored);
        FUZZ_CHECK(std::equal(image.begin(), image.end(), again.begin()));
    }
    return 0;
}
