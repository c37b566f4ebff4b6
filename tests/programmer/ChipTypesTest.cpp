/*
 * Pins the numbering and names of the chip and fuse enumerations and the behaviour of the
 * TFuseItems set built on them. The ordinals carry meaning beyond the enum: a fuse item's ordinal
 * is its bit number in the set, and the name tables map ordinals to the section and key names used
 * to read the chip table. Inserting or reordering a member would therefore shift stored bits and
 * lookups.
 */
#include "programmer/ChipTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ChipTypes, OrdinalsAreFixed)
{
    EXPECT_EQ(ctUnknown, 0);
    EXPECT_EQ(ctMEGA16, 12);
    EXPECT_EQ(ct90CAN128, 18);
    EXPECT_EQ(ctTINY15L, 30);
    EXPECT_EQ(ct17C002, 42);
    EXPECT_EQ(fFSTRT, 0);
    EXPECT_EQ(fCKSEL0, 8);
    EXPECT_EQ(fWDTON, 22);
    EXPECT_EQ(fEESAVE, 27);
}

TEST(ChipTypes, SectionNames)
{
    EXPECT_EQ(ChipSectionName(ctUnknown), "Неизвестно");
    EXPECT_EQ(ChipSectionName(ctMEGA16), "MEGA16");
    EXPECT_EQ(ChipSectionName(ct90S1200), "90S1200");
    EXPECT_EQ(ChipSectionName(ctTINY15L), "TINY15L");
    EXPECT_EQ(ChipSectionName(ct17C002), "17C002");
    // An ordinal past the last chip gives an empty name, unlike ctUnknown, which has a text of its
    // own.
    EXPECT_EQ(ChipSectionName(static_cast<TChipType>(43)), "");
}

TEST(ChipTypes, NameTableCoversEveryChipOnceAndEndsWithUnknown)
{
    std::set<int> ordinals;
    std::set<std::string_view> names;
    // Leaves out the last entry, the one for ctUnknown, which is checked separately below.
    for (std::size_t i = 0; i + 1 < ChipTypeNames.size(); ++i) {
        ordinals.insert(ChipTypeNames[i].Ordinal);
        names.insert(ChipTypeNames[i].Name);
    }
    EXPECT_EQ(ordinals.size(), 42u);
    EXPECT_EQ(*ordinals.begin(), 1);
    // 42 distinct ordinals with lowest 1 and highest 42 leave no gap.
    EXPECT_EQ(*ordinals.rbegin(), 42);
    EXPECT_EQ(names.size(), 42u);
    EXPECT_EQ(ChipTypeNames.back().Ordinal, ctUnknown);
    EXPECT_EQ(ChipTypeNames.back().Name, "Неизвестно");
}

TEST(FuseItems, KeyNames)
{
    EXPECT_EQ(FuseItemName(fFSTRT), "FSTRT");
    EXPECT_EQ(FuseItemName(fLB1), "LB1");
    EXPECT_EQ(FuseItemName(fBOOTRS), "BOOTRS");
    EXPECT_EQ(FuseItemName(fRSTDIS), "RSTDIS");
    EXPECT_EQ(FuseItemName(fEESAVE), "EESAVE");
    EXPECT_EQ(FuseItemName(static_cast<TFuseItem>(28)), "");
    EXPECT_EQ(FuseItemName(static_cast<TFuseItem>(0xFF)), "");
    // The closing entry of the fuse table is marked by bit 0x80 in its ordinal, which no real item
    // has.
    EXPECT_NE(FuseItemNames.back().Ordinal & 0x80, 0);
}

TEST(FuseItems, MemberNIsBitN)
{
    const TFuseItems station{fLB2, fLB1, fSUT0, fBODEN, fBODLEV, fCKOPT, fWDTON, fEESAVE};
    // The members are bits 5, 6, 12, 14, 15, 19, 22 and 27; for example, LB2 and LB1 make up the
    // 0x60.
    EXPECT_EQ(station.Bits(), 0x0848D060u);
    EXPECT_EQ(TFuseItems::FromBits(0x0848D060u), station);
    EXPECT_EQ(TFuseItems{fFSTRT}.Bits(), 1u);
    EXPECT_EQ(TFuseItems{fEESAVE}.Bits(), 1u << 27);
}

TEST(FuseItems, IncludeExcludeContains)
{
    TFuseItems set{fLB2, fLB1, fEESAVE};
    // Exclude changes the set itself and can be chained.
    set.Exclude(fLB1).Exclude(fLB2);
    EXPECT_EQ(set, TFuseItems{fEESAVE});
    EXPECT_FALSE(set.Contains(fLB1));
    set.Include(fLB1);
    EXPECT_TRUE(set.Contains(fLB1));
    EXPECT_TRUE(set.Contains(fEESAVE));
    EXPECT_FALSE(set.Contains(fLB2));
    EXPECT_TRUE(TFuseItems{}.Empty());
    EXPECT_NE(set, TFuseItems{fLB1});
}

TEST(FuseItems, SetAlgebra)
{
    const TFuseItems a{fLB1, fLB2, fSUT0};
    const TFuseItems b{fLB2, fWDTON};
    EXPECT_EQ(a + b, (TFuseItems{fLB1, fLB2, fSUT0, fWDTON}));
    // WDTON is only in the right-hand set, so the difference ignores it.
    EXPECT_EQ(a - b, (TFuseItems{fLB1, fSUT0}));
    EXPECT_EQ(a * b, TFuseItems{fLB2});
}

TEST(FuseItems, ValuesOutsideTheSetTypeHaveNoBit)
{
    TFuseItems set;
    set.Include(static_cast<TFuseItem>(40));
    EXPECT_TRUE(set.Empty());
    // FromBits masks its input down to bits 0 to 28; the top three are dropped.
    EXPECT_EQ(TFuseItems::FromBits(0xFFFFFFFFu).Bits(), 0x1FFFFFFFu);
}

} // namespace
