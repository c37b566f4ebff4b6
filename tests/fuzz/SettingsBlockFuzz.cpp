// The unit's settings block as it comes out of the EEPROM: any 512 bytes (a shorter
// read leaves the erased 0xFF). The check agrees with the checksum rule, the factory
// settings put in make any block valid and touch nothing outside addresses 7..174,
// and the image survives its backup form (Intel HEX) unchanged.
#include "firmware/SettingsBlock.h"
#include "programmer/IntelHex.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EepromImage image;
    image.fill(0xFF);
    std::copy_n(data, std::min(size, image.size()), image.begin());

    unsigned sum = 0x55;
    for (std::size_t a = kSettingsFirst; a <= kSettingsLast; ++a)
        sum += image[a];
    FUZZ_CHECK(SettingsChecksum(image) == static_cast<std::uint8_t>(sum));
    FUZZ_CHECK(SettingsBlockValid(image) == (image[kSettingsChecksum] == static_cast<std::uint8_t>(sum)));

    std::vector<std::string> backup;
    BinToHex(backup, image, static_cast<int>(image.size()));
    EepromImage restored{};
    FUZZ_CHECK(HexToBin(backup, restored, static_cast<int>(restored.size())) == static_cast<int>(image.size()));
    FUZZ_CHECK(restored == image);

    EepromImage factory = image;
    PutDefaultParams(factory);
    FUZZ_CHECK(SettingsBlockValid(factory));
    FUZZ_CHECK(std::equal(image.begin(), image.begin() + kSettingsFirst, factory.begin()));
    FUZZ_CHECK(std::equal(image.begin() + kSettingsChecksum + 1, image.end(), factory.begin() + kSettingsChecksum + 1));
    FUZZ_CHECK(std::equal(DefaultParams.begin(), DefaultParams.begin() + kSettingsCount, factory.begin() + kSettingsFirst));
    return 0;
}
