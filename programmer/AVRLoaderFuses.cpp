/*
 * Translates between the set of fuse items in FFuses and the chip's four configuration bytes, and
 * transfers those bytes through the programmer. An item's table position names its place: bits 4
 * and 5 choose the byte, the low three bits the bit in it. Both transfers enter programming mode,
 * leave it at the end and run under Recovering.
 */
#include "AVRLoader.h"

#include "platform/StationError.h"

#include <array>

namespace {

// Serial-programming instructions for the configuration bytes, in image order:
// low fuse, high fuse, extended fuse, lock.
constexpr std::array<std::uint8_t, 4> kWriteInstruction {0xA0, 0xA8, 0xA4, 0xE0};

struct ReadInstruction {
    std::uint8_t First;
    std::uint8_t Second;
    const char* Failure;
};
constexpr std::array<ReadInstruction, 4> kReadInstruction {{
    {0x50, 0x00, "Нет ответа от программатора (read fuse low byte)"},
    {0x58, 0x08, "Нет ответа от программатора (read fuse high byte)"},
    {0x50, 0x08, "Нет ответа от программатора (read extended fuse byte)"},
    {0x58, 0x00, "Нет ответа от программатора (read lock bits)"},
}};

}  // namespace

// Changes only the stored set; the chip gets it with WriteFuse.
void TAVRLoader::SetFuses(TFuseItems value)
{
    if (value == FFuses)
        return;
    SetProgramming(false);
    FFuses = value;
}

void TAVRLoader::WriteFuse()
{
    Recovering(Leave::BySending, [&] {
        // Starts with all bits unprogrammed, and all four bytes are sent, so an item missing from
        // FFuses is written as 1.
        std::array<std::uint8_t, 4> image {0xFF, 0xFF, 0xFF, 0xFF};
        for (int m = 0; m < FuseItemCount; ++m) {
            const auto item = static_cast<TFuseItem>(m);
            if (!FFuses.Contains(item))
                continue;
            // Programmed means written as 0. The table holds positions 0x00..0x37 only;
            // masking keeps a stray value inside the four bytes.
            const int position = GetFuseNum(GetFuseName(item));
            // Position 0x13 gives byte 1, the high fuse, and bit 3: the mask 0xF7 turns 0xFF into
            // 0xF7.
            image[static_cast<std::size_t>((position >> 4) & 3)] &= static_cast<std::uint8_t>(~(1u << (position & 7)));
        }
        SetProgramming(true);
        for (std::size_t k = 0; k < image.size(); ++k) {
            if (!CommandAcknowledged({';', 0xAC, kWriteInstruction[k], 0x00, image[k]}, 0))
                throw StationError("Нет ответа от программатора (write fuse & lock bytes)");
        }
        SetProgramming(false);
    });
}

void TAVRLoader::ReadFuse()
{
    Recovering(Leave::BySending, [&] {
        SetProgramming(true);
        std::array<std::uint8_t, 4> image {};
        for (std::size_t k = 0; k < image.size(); ++k) {
            std::array<std::uint8_t, 4> buffer {':', kReadInstruction[k].First, kReadInstruction[k].Second, 0x00};
            // The reply overwrites the command in the same buffer: the value lands in buffer[0],
            // the acknowledgement in buffer[1].
            if (!ExecuteCmd(buffer, 4, 2, 0) || buffer[1] != Ack)
                throw StationError(kReadInstruction[k].Failure);
            image[k] = buffer[0];
        }
        TFuseItems read;
        for (int m = 0; m < FuseItemCount; ++m) {
            const auto item = static_cast<TFuseItem>(m);
            const int position = GetFuseNum(GetFuseName(item));
            if ((image[static_cast<std::size_t>((position >> 4) & 3)] & (1u << (position & 7))) == 0)
                read.Include(item);
        }
        // Replaced only after all four reads succeeded, so an unanswered read leaves the former
        // set.
        FFuses = read;
        SetProgramming(false);
    });
}
