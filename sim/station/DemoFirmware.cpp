/*
 * Makes the two demonstration images, recognises them in a flash, and writes them out as Intel
 * HEX. The images are computed, not stored, so the same bytes serve for loading and for comparing.
 * A change to DemoFirmwareImage therefore changes what ContentsOfFlash accepts as well.
 */
#include "DemoFirmware.h"

#include "platform/StationError.h"
#include "platform/Utf8Path.h"
#include "programmer/IntelHex.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>

namespace {

// Whether every byte is 0xFF; memcmp against an erased block, as the panel may look at
// every pump of a whole shift.
bool Erased(const std::uint8_t* bytes, std::size_t count)
{
    static const std::vector<std::uint8_t> block(4096, 0xFF);
    // The last block may be short: 5000 bytes are compared as 4096 and then 904.
    for (std::size_t at = 0; at < count; at += block.size())
        if (std::memcmp(bytes + at, block.data(), std::min(block.size(), count - at)) != 0)
            return false;
    return true;
}

// Whether the flash holds the image and nothing else.
bool Holds(const std::vector<std::uint8_t>& flash, const std::vector<std::uint8_t>& image)
{
    // The size test must come first: with a flash smaller than the image, equal would read past
    // its end and the subtraction would wrap.
    return flash.size() >= image.size() && std::equal(image.begin(), image.end(), flash.begin()) &&
           Erased(flash.data() + image.size(), flash.size() - image.size());
}

}  // namespace

std::vector<std::uint8_t> DemoFirmwareImage(DemoFirmware which)
{
    const bool probe = which == DemoFirmware::Probe20;
    std::vector<std::uint8_t> image(probe ? 640 : 1280);
    // A reset vector that jumps over the name, then the name, then a counting pattern.
    image[0] = 0x0C;
    image[1] = 0x94;
    image[2] = 0x30;
    image[3] = 0x00;
    // The name must fit between byte 4 and byte 0x60, or the pattern would overwrite its end;
    // bytes left over stay 0.
    const std::string_view name = probe ? "Probe20 demonstration image" : "PN420 demonstration image";
    for (std::size_t i = 0; i < name.size(); ++i)
        image[4 + i] = static_cast<std::uint8_t>(name[i]);
    // At 0x60 (96) the Probe20 image holds 96 * 7 = 672, cut to 0xA0, and the other 96 * 13 =
    // 1248, cut to 0xE0.
    for (std::size_t i = 0x60; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>((i * (probe ? 7 : 13)) & 0xFF);
    return image;
}

FlashContents ContentsOfFlash(const std::vector<std::uint8_t>& flash)
{
    static const std::vector<std::uint8_t> probe = DemoFirmwareImage(DemoFirmware::Probe20);
    static const std::vector<std::uint8_t> working = DemoFirmwareImage(DemoFirmware::PN420);
    // An empty flash also counts as erased, as there is no byte to differ.
    if (Erased(flash.data(), flash.size()))
        return FlashContents::Erased;
    if (Holds(flash, probe))
        return FlashContents::TestFirmware;
    if (Holds(flash, working))
        return FlashContents::WorkingFirmware;
    return FlashContents::Other;
}

void WriteDemoFirmwareFile(DemoFirmware which, const std::string& path)
{
    const std::vector<std::uint8_t> image = DemoFirmwareImage(which);
    std::vector<std::string> lines;
    BinToHex(lines, image, static_cast<int>(image.size()));
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << "\r\n";
    // Closed before the test, because buffered data may fail to reach the disk only now; a failed
    // open shows here too.
    out.close();
    if (!out)
        throw StationError("Не удалось записать файл \"" + path + "\"");
}
