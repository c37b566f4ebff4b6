/*
 * Turns fuse sets into configuration bytes and back through the loader and a simulated chip, and
 * compares the commands the programmer received with what the chip ends up holding. A set becomes
 * four bytes that go out in the order low, high, extended, lock, and reading takes the same order
 * before it builds a set. Both calls enter programming mode themselves ("TPBx") and leave it
 * ("Ly"), also when a byte fails midway.
 */
#include "VirtualProgrammerLoader.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

const TFuseItems kStationFuses {fLB2, fLB1, fSUT0, fBODEN, fBODLEV, fCKOPT, fWDTON, fEESAVE};

struct WriteCase {
    const char* Name;
    TFuseItems Fuses;
    std::array<std::uint8_t, 4> Bytes;  // low, high, extended, lock
};

class WriteFuseTest : public ::testing::TestWithParam<WriteCase>, public VirtualProgrammerLoader {};

TEST_P(WriteFuseTest, SendsTheFourWriteInstructionsWithTheComputedBytes)
{
    loader.SetFuses(GetParam().Fuses);
    loader.WriteFuse();
    const auto writes = CommandsOf(';');
    ASSERT_EQ(writes.size(), 4u);
    const std::array<std::uint8_t, 4> instruction {0xA0, 0xA8, 0xA4, 0xE0};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(writes[k], (Bytes {';', 0xAC, instruction[k], 0x00, GetParam().Bytes[k]})) << "byte " << k;
    EXPECT_EQ(Letters(), "TPBx;;;;Ly");
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_EQ(mcu.Configuration()[0], GetParam().Bytes[0]);
    EXPECT_EQ(mcu.Configuration()[1], GetParam().Bytes[1]);
}

// A member of the set is a cleared bit, so the empty set gives 0xFF throughout. In the last case
// 0xDB, binary 1101 1011, has bits 5 and 2 clear for the two boot lock members, while fBOOTRS
// clears bit 0 of the high byte and gives 0xFE.
INSTANTIATE_TEST_SUITE_P(
    Sets, WriteFuseTest,
    ::testing::Values(WriteCase {"Station", kStationFuses, {0x2E, 0xE7, 0xFF, 0xFC}},
                      WriteCase {"StationWithoutLock", kStationFuses - TFuseItems {fLB1, fLB2}, {0x2E, 0xE7, 0xFF, 0xFF}},
                      WriteCase {"Empty", {}, {0xFF, 0xFF, 0xFF, 0xFF}},
                      WriteCase {"BootLockBits", {fBLB12, fBLB01, fBOOTRS}, {0xFF, 0xFE, 0xFF, 0xDB}}),
    [](const auto& param) { return std::string(param.param.Name); });

// Here the two members clear the two lowest bits of the extended byte, 0xFF to 0xFC, whereas the
// station set above leaves that byte at 0xFF although it contains fWDTON.
TEST(WriteFuseOnOtherChips, Mega128PutsWdtonIntoTheExtendedByte)
{
    VirtualClock clock;
    VirtualMcu mcu(DescribeChip(ctMEGA128));
    VirtualProgrammer programmer(mcu);
    VirtualSerialPortFactory ports(clock);
    ports.Attach(kPort, programmer);
    TAVRLoader loader(ports, clock);
    loader.SetPortName(kPort);
    loader.SetChipType(ctMEGA128);
    loader.SetFuses({fWDTON, fM103C});
    loader.WriteFuse();
    EXPECT_EQ(mcu.Configuration()[VirtualMcu::FuseExtended], 0xFC);
}

TEST(ReadFuse, Mega16BytesGiveTheSetWithEveryKeylessMemberFollowingBit0)
{
    VirtualProgrammerLoader s;
    s.mcu.Configuration() = {0x2E, 0xE7, 0xFF, 0xFC};
    s.loader.ReadFuse();
    // The four bytes hold eight clear bits (four in 0x2E, two in 0xE7, two in 0xFC), which account
    // for the first eight members. The seven from fFSTRT on have no bit of their own on this chip
    // and are reported because the bit 0 they fall back to is clear.
    const TFuseItems expected {fLB2, fLB1, fCKSEL0, fSUT0, fBODEN, fBODLEV, fEESAVE, fCKOPT,
                               fFSTRT, fRCEN, fWDTON, fM103C, fRSTDIS, fSPIEN, fPLLCK};
    EXPECT_EQ(s.loader.GetFuses(), expected);
    EXPECT_NE(s.loader.GetFuses(), kStationFuses);  // the read-back set is not the written one
    const auto reads = s.CommandsOf(':');
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[0], (Bytes {':', 0x50, 0x00, 0x00}));
    EXPECT_EQ(reads[1], (Bytes {':', 0x58, 0x08, 0x00}));
    EXPECT_EQ(reads[2], (Bytes {':', 0x50, 0x08, 0x00}));
    EXPECT_EQ(reads[3], (Bytes {':', 0x58, 0x00, 0x00}));
    EXPECT_EQ(s.Letters(), "TPBx::::Ly");
}

TEST(ReadFuse, WhatWasWrittenReadsBack)
{
    VirtualProgrammerLoader s;
    s.loader.SetFuses(kStationFuses);
    s.loader.WriteFuse();
    // Replaces the set, so the members found afterwards can only come from the chip.
    s.loader.SetFuses({fJTAGEN});
    s.loader.ReadFuse();
    EXPECT_TRUE(s.loader.GetFuses().Contains(fLB1));
    EXPECT_TRUE(s.loader.GetFuses().Contains(fEESAVE));
    EXPECT_FALSE(s.loader.GetFuses().Contains(fJTAGEN));
}

struct ReadFailure {
    const char* Name;
    ProgrammerFaultRule Fault;
    const char* Text;
};

class ReadFuseFailureTest : public ::testing::TestWithParam<ReadFailure>, public VirtualProgrammerLoader {};

TEST_P(ReadFuseFailureTest, RaisesTheBytesTextKeepsTheSetAndRecovers)
{
    // fSPIEN is a marker: it survives a failure at the fourth byte only if the set is assigned
    // after all four have arrived.
    loader.SetFuses({fSPIEN});
    programmer.AddFault(GetParam().Fault);
    EXPECT_EQ(ErrorText([&] { loader.ReadFuse(); }), GetParam().Text);
    EXPECT_EQ(loader.GetFuses(), TFuseItems {fSPIEN});
    EXPECT_TRUE(Letters().ends_with(":Ly"));
    EXPECT_FALSE(loader.GetActive());
}

// The third field of a fault picks the command, counted from zero, so 0 to 3 follow the read order
// low, high, extended, lock.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ReadFuseFailureTest,
    ::testing::Values(
        ReadFailure {"LowMissing", {ProgrammerFault::NoAnswer, ':', 0, 1}, "Нет ответа от программатора (read fuse low byte)"},
        ReadFailure {"HighNoAck", {ProgrammerFault::WrongByte, ':', 1, 1}, "Нет ответа от программатора (read fuse high byte)"},
        ReadFailure {"ExtendedShort", {ProgrammerFault::ShortReply, ':', 2, 1},
                     "Нет ответа от программатора (read extended fuse byte)"},
        ReadFailure {"LockNoAck", {ProgrammerFault::WrongByte, ':', 3, 1}, "Нет ответа от программатора (read lock bits)"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(WriteFuseFailure, StopsAtTheFailingByteAndRecovers)
{
    VirtualProgrammerLoader s;
    s.loader.SetFuses(kStationFuses);
    // Index 2 is the extended byte: it is sent but gets no answer, so the lock byte never goes out
    // and three ';' are seen.
    s.programmer.AddFault({ProgrammerFault::NoAnswer, ';', 2, 1});
    EXPECT_EQ(ErrorText([&] { s.loader.WriteFuse(); }), "Нет ответа от программатора (write fuse & lock bytes)");
    EXPECT_EQ(s.Letters(), "TPBx;;;Ly");
    EXPECT_EQ(s.mcu.Configuration()[0], 0x2E);  // what went stays written
    EXPECT_FALSE(s.loader.GetActive());
}

}  // namespace
