/*
 * Ties the loader's current chip to the chip table and checks buffer sizes for the Intel HEX
 * conversions. SetChipType loads the table if needed and stores the selected section, which the
 * size, page, fuse and signature getters then look up; they do not load the table themselves.
 */
#include "AVRLoader.h"

#include "platform/StationError.h"
#include "programmer/ChipTable.h"
#include "programmer/IntelHex.h"

void TAVRLoader::CheckFeatureLoaded()
{
    if (FTableLoaded)
        return;
    LoadChipTable(FChipTable);
    // Set only after the load returned, so a load that throws is tried again on the next call.
    FTableLoaded = true;
}

std::string TAVRLoader::GetSectionName(TChipType chipType)
{
    return std::string(ChipSectionName(chipType));
}

void TAVRLoader::SetChipType(TChipType value)
{
    if (value == FChipType)
        return;
    // Programming mode is left while the old chip is still selected. The fields change only after
    // SelectChip has returned, so an exception on the way keeps the old selection whole.
    SetProgramming(false);
    CheckFeatureLoaded();
    const TChipSelection selection = SelectChip(FChipTable, value);
    FSection = selection.Section;
    FDeviceCode = selection.DeviceCode;
    FChipType = selection.ChipType;
}

int TAVRLoader::GetSizeFlash() const
{
    return ChipSizeFlash(FChipTable, FChipType, FSection);
}

int TAVRLoader::GetSizeEEPROM() const
{
    return ChipSizeEEPROM(FChipTable, FChipType, FSection);
}

int TAVRLoader::GetPages() const
{
    return ChipPages(FChipTable, FChipType, FSection);
}

int TAVRLoader::GetFuseNum(const std::string& keyName) const
{
    return ChipFuseNum(FChipTable, FChipType, FSection, keyName);
}

std::string TAVRLoader::GetFuseName(TFuseItem item)
{
    return std::string(FuseItemName(item));
}

std::string TAVRLoader::GetSignatureTemplate() const
{
    return ChipSignatureTemplate(FChipTable, FChipType, FSection);
}

namespace {

void RequireImage(std::size_t imageSize, int length)
{
    // The sign is tested before the cast, which would turn -1 into a huge size. A length of 513
    // for a 512-byte image throws; zero and negative lengths pass on to the converter.
    if (length > 0 && static_cast<std::size_t>(length) > imageSize)
        throw StationError("Размер буфера меньше указанного числа байтов");
}

}  // namespace

void TAVRLoader::BinToHex(std::vector<std::string>& lines, std::span<const std::uint8_t> image, int length) const
{
    RequireImage(image.size(), length);
    ::BinToHex(lines, image, length);
}

int TAVRLoader::HexToBin(const std::vector<std::string>& lines, std::span<std::uint8_t> image, int length) const
{
    RequireImage(image.size(), length);
    return ::HexToBin(lines, image, length);
}

int TAVRLoader::HexToBin(const std::vector<std::string>& lines, int length) const
{
    return ::HexToBin(lines, length);
}
