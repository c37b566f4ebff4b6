#pragma once
// The chips the programmer knows and the fuse and lock bits it can program, with the
// names under which the chip table files them.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// Ordinals matter: they are stored in settings and index the name table.
enum TChipType : std::uint8_t {
    ctUnknown, ct90S1200, ct90S2313, ct90S2323, ct90S2333, ct90S2343, ct90S4414, ct90S4433,
    ct90S4434, ct90S8515, ct90S8535, ctMEGA103, ctMEGA16, ctMEGA161, ctMEGA162, ctMEGA163,
    ctMEGA169, ctMEGA128, ct90CAN128, ctMEGA32, ctMEGA323, ctMEGA48, ctMEGA64, ctMEGA8,
    ctMEGA88, ctMEGA8515, ctMEGA8535, ctTINY12, ctTINY13, ctTINY2313, ctTINY15L, ctTINY26,
    ct89S8252, ct89S53, ct89S52, ct89S51, ct17C65, ct17C128, ct17C256, ct17C512, ct17C010,
    ct17C020, ct17C002,
};

// Ordinals 0..27 fix the bit of each member in TFuseItems.
enum TFuseItem : std::uint8_t {
    fFSTRT, fBLB12, fBLB11, fBLB02, fBLB01, fLB2, fLB1, fRCEN, fCKSEL0, fCKSEL1, fCKSEL2,
    fCKSEL3, fSUT0, fSUT1, fBODEN, fBODLEV, fBOOTRS, fBOOTSZ0, fBOOTSZ1, fCKOPT, fJTAGEN,
    fOCDEN, fWDTON, fM103C, fRSTDIS, fSPIEN, fPLLCK, fEESAVE,
};

inline constexpr int FuseItemCount = 28;

// A set of fuse and lock bits, 4 bytes: member n is bit (n mod 8) of byte (n div 8),
// i.e. bit n of Bits(). Bits 0..28 belong to the set type; 28 has no enumerator.
class TFuseItems {
public:
    static constexpr std::uint32_t ValidBits = 0x1FFFFFFFu;

    constexpr TFuseItems() = default;
    constexpr TFuseItems(std::initializer_list<TFuseItem> items)
    {
        for (TFuseItem item : items) Include(item);
    }
    // Bits above 28 are dropped.
    static constexpr TFuseItems FromBits(std::uint32_t bits)
    {
        TFuseItems set;
        set.bits_ = bits & ValidBits;
        return set;
    }

    constexpr std::uint32_t Bits() const { return bits_; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool Contains(TFuseItem item) const { return (bits_ & Mask(item)) != 0; }
    constexpr TFuseItems& Include(TFuseItem item)
    {
        bits_ |= Mask(item);
        return *this;
    }
    constexpr TFuseItems& Exclude(TFuseItem item)
    {
        bits_ &= ~Mask(item);
        return *this;
    }

    friend constexpr bool operator==(TFuseItems, TFuseItems) = default;
    friend constexpr TFuseItems operator+(TFuseItems a, TFuseItems b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr TFuseItems operator-(TFuseItems a, TFuseItems b) { return FromBits(a.bits_ & ~b.bits_); }
    friend constexpr TFuseItems operator*(TFuseItems a, TFuseItems b) { return FromBits(a.bits_ & b.bits_); }

private:
    // A value outside the set type's range has no bit (and must not shift past 31).
    static constexpr std::uint32_t Mask(TFuseItem item) { return item <= 28 ? std::uint32_t{1} << item : 0; }
    std::uint32_t bits_ = 0;
};

struct TChipTypeName {
    TChipType Ordinal;
    std::string_view Name;
};

// Section name of every chip: its enumerator without "ct". The closing entry
// (0, "Неизвестно") ends the table and is also the name of ctUnknown.
inline constexpr std::array<TChipTypeName, 43> ChipTypeNames{{
    {ct90S1200, "90S1200"}, {ct90S2313, "90S2313"}, {ct90S2323, "90S2323"}, {ct90S2333, "90S2333"},
    {ct90S2343, "90S2343"}, {ct90S4414, "90S4414"}, {ct90S4433, "90S4433"}, {ct90S4434, "90S4434"},
    {ct90S8515, "90S8515"}, {ct90S8535, "90S8535"}, {ctMEGA103, "MEGA103"}, {ctMEGA16, "MEGA16"},
    {ctMEGA161, "MEGA161"}, {ctMEGA162, "MEGA162"}, {ctMEGA163, "MEGA163"}, {ctMEGA169, "MEGA169"},
    {ctMEGA128, "MEGA128"}, {ct90CAN128, "90CAN128"}, {ctMEGA32, "MEGA32"}, {ctMEGA323, "MEGA323"},
    {ctMEGA48, "MEGA48"}, {ctMEGA64, "MEGA64"}, {ctMEGA8, "MEGA8"}, {ctMEGA88, "MEGA88"},
    {ctMEGA8515, "MEGA8515"}, {ctMEGA8535, "MEGA8535"}, {ctTINY12, "TINY12"}, {ctTINY13, "TINY13"},
    {ctTINY2313, "TINY2313"}, {ctTINY15L, "TINY15L"}, {ctTINY26, "TINY26"}, {ct89S8252, "89S8252"},
    {ct89S53, "89S53"}, {ct89S52, "89S52"}, {ct89S51, "89S51"}, {ct17C65, "17C65"},
    {ct17C128, "17C128"}, {ct17C256, "17C256"}, {ct17C512, "17C512"}, {ct17C010, "17C010"},
    {ct17C020, "17C020"}, {ct17C002, "17C002"},
    {ctUnknown, "Неизвестно"},
}};

struct TFuseItemName {
    std::uint8_t Ordinal;
    std::string_view Name;
};

inline constexpr std::uint8_t FuseItemNamesEnd = 0xFF; // top bit set: no member

// Key of every fuse or lock bit in a chip's section: its enumerator without "f".
inline constexpr std::array<TFuseItemName, 29> FuseItemNames{{
    {fFSTRT, "FSTRT"}, {fBLB12, "BLB12"}, {fBLB11, "BLB11"}, {fBLB02, "BLB02"},
    {fBLB01, "BLB01"}, {fLB2, "LB2"}, {fLB1, "LB1"}, {fRCEN, "RCEN"},
    {fCKSEL0, "CKSEL0"}, {fCKSEL1, "CKSEL1"}, {fCKSEL2, "CKSEL2"}, {fCKSEL3, "CKSEL3"},
    {fSUT0, "SUT0"}, {fSUT1, "SUT1"}, {fBODEN, "BODEN"}, {fBODLEV, "BODLEV"},
    {fBOOTRS, "BOOTRS"}, {fBOOTSZ0, "BOOTSZ0"}, {fBOOTSZ1, "BOOTSZ1"}, {fCKOPT, "CKOPT"},
    {fJTAGEN, "JTAGEN"}, {fOCDEN, "OCDEN"}, {fWDTON, "WDTON"}, {fM103C, "M103C"},
    {fRSTDIS, "RSTDIS"}, {fSPIEN, "SPIEN"}, {fPLLCK, "PLLCK"}, {fEESAVE, "EESAVE"},
    {FuseItemNamesEnd, ""},
}};

// Section name of a chip (TAVRLoader::GetSectionName): "Неизвестно" for ctUnknown,
// empty for a value outside the enumeration.
std::string_view ChipSectionName(TChipType chipType);

// Key name of a bit (TAVRLoader::GetFuseName); empty for a value outside the
// enumeration. Looks at no more than the 28 members and stops at the closing entry.
std::string_view FuseItemName(TFuseItem item);
