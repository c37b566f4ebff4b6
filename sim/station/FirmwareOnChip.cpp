#include "FirmwareOnChip.h"

#include "sim/station/DemoFirmware.h"

std::uint8_t FirmwareOnChip::Transfer(std::uint8_t mosi)
{
    // The flash is looked at again only once it may have changed: a unit test sends
    // thousands of symbols.
    if (seenAt_ != mcu_.FlashChanges()) {
        seenAt_ = mcu_.FlashChanges();
        const FlashContents contents = ContentsOfFlash(mcu_.Flash());
        runs_ = contents != FlashContents::Erased && contents != FlashContents::WorkingFirmware;
    }
    return runs_ ? firmware_.Transfer(mosi) : 0xFF;
}
