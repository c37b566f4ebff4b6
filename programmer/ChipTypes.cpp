/*
 * Finds names by linear scan; the chip lookup can also match its closing entry, while the fuse
 * lookup stops at the entry with the top bit set.
 */
#include "programmer/ChipTypes.h"

std::string_view ChipSectionName(TChipType chipType)
{
    for (const TChipTypeName& entry : ChipTypeNames)
        if (entry.Ordinal == chipType) return entry.Name;
    return {};
}

std::string_view FuseItemName(TFuseItem item)
{
    for (int i = 0; i < FuseItemCount; ++i) {
        const TFuseItemName& entry = FuseItemNames[static_cast<std::size_t>(i)];
        if (entry.Ordinal & 0x80) break;
        if (entry.Ordinal == item) return entry.Name;
    }
    return {};
}
