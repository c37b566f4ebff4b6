/*
 * Sends protocol bytes to the simulated programmer and checks the replies together with the state
 * they leave in the simulated chip. Bytes go through Send to the programmer, which acts on the
 * VirtualMcu or relays to the SPI target, and the tests then read both objects directly. Each test
 * gets a fresh fixture, so memories, fuses and mode start over. Commands on the memories need
 * programming mode, which is why most tests call EnterProgramming first.
 */
#include "sim/programmer/McuFromChipTable.h"
#include "sim/programmer/VirtualProgrammer.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

class VirtualProgrammerTest : public ::testing::Test {
protected:
    // Joins the replies to all the bytes, so several commands can go in one call: an address and a
    // read give 0x0D followed by the data. The programmer keeps its mode and address between
    // calls. Every byte arrives at time 0, so timing plays no part here.
    Bytes Send(const Bytes& bytes)
    {
        Bytes reply;
        for (const std::uint8_t byte : bytes)
            programmer.Receive(byte, 0, reply);
        return reply;
    }
    // The replies are dropped, so a failed entry shows up only in the checks that follow.
    void EnterProgramming() { Send({'T', 0x77, 'P'}); }

    // The programmer is built from the chip and the target, so both have to be declared before it.
    VirtualMcu mcu {DescribeChip(ctMEGA16)};
    EchoSpiTarget target;
    VirtualProgrammer programmer {mcu, &target};
};

TEST(McuFromChipTable, Mega16MatchesItsDataSheet)
{
    const McuDescription mega16 = DescribeChip(ctMEGA16);
    EXPECT_EQ(mega16.FlashBytes, 16384u);
    EXPECT_EQ(mega16.EepromBytes, 512u);
    EXPECT_EQ(mega16.PageBytes, 128u);
    EXPECT_TRUE(mega16.WordAddressed);
    EXPECT_EQ(mega16.Signature, (std::array<std::uint8_t, 3> {0x1E, 0x94, 0x03}));
    EXPECT_EQ(mega16.EesavePosition, 0x13);
    // A page size of 0 marks a chip that has no page writes.
    EXPECT_EQ(DescribeChip(ct90S2313).PageBytes, 0u);
}

struct ReplyCase {
    const char* Name;
    Bytes Command;
    Bytes Reply;
};

class ReplyTest : public VirtualProgrammerTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTest, AnswersInProgrammingModeWithTheRepliesOfTheCommandIndex)
{
    // The contents are put straight into the chip, so the expected replies do not depend on the
    // write commands. The word at address 0 is stored low byte first, 0x0C then 0x94, but R
    // answers with the high byte first.
    mcu.Flash()[0] = 0x0C;
    mcu.Flash()[1] = 0x94;
    mcu.Eeprom()[0] = 0x5A;
    target.answer = 0x3C;
    EnterProgramming();
    EXPECT_EQ(Send(GetParam().Command), GetParam().Reply);
}

// Where a case sends A before a read, the leading 0x0D of the reply belongs to the address
// command. The ':' commands give the value first and 0x0D after it. The escape byte gives no
// reply, so only the answer to 'y' is left.
INSTANTIATE_TEST_SUITE_P(
    Commands, ReplyTest,
    ::testing::Values(ReplyCase {"Type", {'T', 0x77}, {0x0D}}, ReplyCase {"Enter", {'P'}, {0x0D}},
                      ReplyCase {"Polling", {'B', 0}, {0x0D}}, ReplyCase {"IndicatorOn", {'x'}, {0x0D}},
                      ReplyCase {"IndicatorOff", {'y'}, {0x0D}}, ReplyCase {"Leave", {'L'}, {0x0D}},
                      ReplyCase {"Signature", {'s'}, {0x03, 0x94, 0x1E}}, ReplyCase {"Erase", {'e'}, {0x0D}},
                      ReplyCase {"Address", {'A', 0, 0}, {0x0D}}, ReplyCase {"ReadWord", {'A', 0, 0, 'R'}, {0x0D, 0x94, 0x0C}},
                      ReplyCase {"LoadLow", {'c', 1}, {0x0D}}, ReplyCase {"LoadHigh", {'C', 1}, {0x0D}},
                      ReplyCase {"WritePage", {'m'}, {0x0D}}, ReplyCase {"ReadEeprom", {'A', 0, 0, 'd'}, {0x0D, 0x5A}},
                      ReplyCase {"WriteEeprom", {'D', 7}, {0x0D}},
                      ReplyCase {"ReadLowFuse", {':', 0x50, 0x00, 0x00}, {0xE1, 0x0D}},
                      ReplyCase {"ReadHighFuse", {':', 0x58, 0x08, 0x00}, {0x99, 0x0D}},
                      ReplyCase {"ReadSignatureByte", {':', 0x30, 0x00, 0x01}, {0x94, 0x0D}},
                      ReplyCase {"WriteLock", {';', 0xAC, 0xE0, 0x00, 0xFC}, {0x0D}},
                      ReplyCase {"Unknown", {'Z'}, {'?'}},
                      ReplyCase {"EscapeIgnored", {0x1B, 'y'}, {0x0D}}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(VirtualProgrammerTest, MemoryCommandsNeedProgrammingMode)
{
    // One '?' is expected for a whole command, so the argument bytes of D, c, ':' and ';' must be
    // taken in before the refusal and not answered on their own.
    for (const Bytes& command : {Bytes {'s'}, Bytes {'e'}, Bytes {'R'}, Bytes {'d'}, Bytes {'D', 1}, Bytes {'c', 1},
                                 Bytes {'m'}, Bytes {':', 0x50, 0, 0}, Bytes {';', 0xAC, 0xA0, 0, 0}})
        EXPECT_EQ(Send(command), Bytes {'?'}) << command[0];
    EXPECT_EQ(mcu.Erases(), 0u);
    // The refused ';' command carried 0x00 for the low fuse, so the untouched 0xE1 proves that
    // nothing was written.
    EXPECT_EQ(mcu.Configuration()[0], 0xE1);
    EXPECT_EQ(Send({'u', 1}), Bytes {0x00});  // the relay works outside programming mode
}

// The unit's firmware runs only while the programmer lets the chip out of reset.
TEST_F(VirtualProgrammerTest, RelayReachesTheTargetOnlyWhileTheChipRuns)
{
    target.answer = 0x3C;
    EXPECT_EQ(Send({'u', 0x28}), Bytes {0x3C});
    EnterProgramming();
    EXPECT_EQ(Send({'u', 0x69}), Bytes {0xFF});
    Send({'L'});
    EXPECT_EQ(Send({'u', 0xAA}), Bytes {0x3C});
    // 0x69 is missing from the list: in programming mode the byte was answered with 0xFF and did
    // not reach the target.
    EXPECT_EQ(target.received, (Bytes {0x28, 0xAA}));
}

TEST_F(VirtualProgrammerTest, EepromAddressAdvancesByItself)
{
    EnterProgramming();
    // The address goes high byte first, so 0x01, 0x00 is 0x100. The second D lands at 0x101
    // without a new address.
    Send({'A', 0x01, 0x00, 'D', 0x11, 'D', 0x22});
    EXPECT_EQ(mcu.Eeprom()[0x100], 0x11);
    EXPECT_EQ(mcu.Eeprom()[0x101], 0x22);
    EXPECT_EQ(Send({'A', 0x01, 0x00, 'd', 'd'}), (Bytes {0x0D, 0x11, 0x22}));
}

TEST_F(VirtualProgrammerTest, PageWriteProgramsTheBufferedWordsAtTheWordAddress)
{
    EnterProgramming();
    // Flash addresses count words, so 0x40 is byte 128. Loading the high byte moves on to the next
    // word, which puts the second pair at bytes 130 and 131. The address is sent again before m
    // because loading has moved it on.
    Send({'A', 0x00, 0x40, 'c', 0x34, 'C', 0x12, 'c', 0x78, 'C', 0x56, 'A', 0x00, 0x40, 'm'});
    EXPECT_EQ(mcu.Flash()[128], 0x34);
    EXPECT_EQ(mcu.Flash()[129], 0x12);
    EXPECT_EQ(mcu.Flash()[130], 0x78);
    EXPECT_EQ(mcu.Flash()[131], 0x56);
    EXPECT_EQ(mcu.Flash()[132], 0xFF);
    EXPECT_EQ(mcu.Flash()[0], 0xFF);
}

TEST_F(VirtualProgrammerTest, FlashBitsOnlyComeBackThroughErase)
{
    EnterProgramming();
    Send({'A', 0, 0, 'c', 0x0F, 'C', 0xFF, 'A', 0, 0, 'm'});
    // The page is written twice without an erase. Programming can only clear bits, so 0x0F and
    // 0xF0 leave 0x00.
    Send({'A', 0, 0, 'c', 0xF0, 'C', 0xFF, 'A', 0, 0, 'm'});
    EXPECT_EQ(mcu.Flash()[0], 0x00);
    Send({'e'});
    EXPECT_EQ(mcu.Flash()[0], 0xFF);
}

struct EraseCase {
    const char* Name;
    std::uint8_t HighFuse;
    bool EepromKept;
};

class EraseTest : public VirtualProgrammerTest, public ::testing::WithParamInterface<EraseCase> {};

// The order matters: the EEPROM byte is written before the lock byte 0xFC, which would refuse it.
// Flash byte 5 is then changed directly in the chip, past the lock, so that the erase has
// something to clear.
TEST_P(EraseTest, ErasesFlashAndLockKeepsEepromOnlyWithEesave)
{
    EnterProgramming();
    Send({';', 0xAC, 0xA8, 0x00, GetParam().HighFuse});
    Send({'A', 0, 0, 'D', 0x42});
    Send({';', 0xAC, 0xE0, 0x00, 0xFC});
    mcu.Flash()[5] = 0x00;
    Send({'e'});
    EXPECT_EQ(mcu.Flash()[5], 0xFF);
    EXPECT_EQ(mcu.Configuration()[VirtualMcu::Lock], 0xFF);
    EXPECT_EQ(mcu.Configuration()[VirtualMcu::FuseHigh], GetParam().HighFuse);
    EXPECT_EQ(mcu.Eeprom()[0], GetParam().EepromKept ? 0x42 : 0xFF);
}

// The two values differ in bit 3 alone, and a fuse counts as programmed when its bit is 0: 0xE7
// has it clear and keeps the EEPROM, 0xEF has it set and loses it.
INSTANTIATE_TEST_SUITE_P(Eesave, EraseTest,
                         ::testing::Values(EraseCase {"Programmed", 0xE7, true}, EraseCase {"Unprogrammed", 0xEF, false}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(VirtualProgrammerTest, LockBitsCanOnlyBeProgrammed)
{
    EnterProgramming();
    Send({';', 0xAC, 0xE0, 0x00, 0xFE});
    Send({';', 0xAC, 0xE0, 0x00, 0xFD});
    // The second write cannot set bit 0 again, so 0xFE and 0xFD add up to 0xFC.
    EXPECT_EQ(Send({':', 0x58, 0x00, 0x00}), (Bytes {0xFC, 0x0D}));
}

struct LockCase {
    const char* Name;
    std::uint8_t Lock;
    bool ReadsContents;
    bool TakesWrites;
};

class LockTest : public VirtualProgrammerTest, public ::testing::WithParamInterface<LockCase> {};

// A locked chip keeps its memories to itself until an erase: mode 2 takes no writes of the
// flash, the EEPROM or the fuses, mode 3 gives no reads of the flash and the EEPROM either.
TEST_P(LockTest, LockBitsGuardTheMemoriesUntilAnErase)
{
    mcu.Flash()[0] = 0x0C;
    mcu.Flash()[1] = 0x94;
    mcu.Eeprom()[0] = 0x5A;
    EnterProgramming();
    // The lock goes on after the contents are in place, and every write tried below comes after
    // it.
    Send({';', 0xAC, 0xE0, 0x00, GetParam().Lock});

    const bool reads = GetParam().ReadsContents;
    // A refused read still gives a reply of full length, with 0xFF in place of the data, so the
    // host cannot tell it from blank memory.
    const std::uint8_t word[2] = {std::uint8_t(reads ? 0x94 : 0xFF), std::uint8_t(reads ? 0x0C : 0xFF)};
    EXPECT_EQ(Send({'A', 0, 0, 'R'}), (Bytes {0x0D, word[0], word[1]}));
    EXPECT_EQ(Send({'A', 0, 0, 'd'}), (Bytes {0x0D, std::uint8_t(reads ? 0x5A : 0xFF)}));
    // Word address 0x40 is flash byte 128, away from the word read above, so this write cannot
    // disturb the contents the reads are checked against.
    Send({'A', 0, 0x40, 'c', 0x00, 'C', 0x00, 'A', 0, 0x40, 'm'});
    Send({'A', 0, 1, 'D', 0x11});
    Send({';', 0xAC, 0xA0, 0x00, 0x2E});
    const bool takes = GetParam().TakesWrites;
    EXPECT_EQ(mcu.Flash()[128], takes ? 0x00 : 0xFF);
    EXPECT_EQ(mcu.Eeprom()[1], takes ? 0x11 : 0xFF);
    EXPECT_EQ(mcu.Configuration()[VirtualMcu::FuseLow], takes ? 0x2E : 0xE1);
    // The lock byte itself still reads, and the erase opens the chip again.
    EXPECT_EQ(Send({':', 0x58, 0x00, 0x00}), (Bytes {GetParam().Lock, 0x0D}));
    Send({'e', 'A', 0, 1, 'D', 0x33});
    EXPECT_EQ(mcu.Eeprom()[1], 0x33);
}

INSTANTIATE_TEST_SUITE_P(Modes, LockTest,
                         ::testing::Values(LockCase {"Unlocked", 0xFF, true, true}, LockCase {"NoWrites", 0xFE, true, false},
                                           LockCase {"NoWritesNoReads", 0xFC, false, false}),
                         [](const auto& param) { return std::string(param.param.Name); });

struct FaultCase {
    const char* Name;
    ProgrammerFaultRule Rule;
    Bytes Replies;  // to three 'y' commands
};

class FaultTest : public VirtualProgrammerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, SpoilsTheChosenReplies)
{
    programmer.AddFault(GetParam().Rule);
    EXPECT_EQ(Send({'y', 'y', 'y'}), GetParam().Replies);
    // A command counts as received even when its reply is spoilt.
    EXPECT_EQ(programmer.CommandCount(), 3u);
}

// A rule holds the fault, the command letter, how many matching commands to let through, and how
// many to spoil. WrongSecond passes one and spoils one. ShortFirstTwo cuts two one-byte replies to
// nothing, so a single 0x0D is left. With no letter given, the fault hits all three commands.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(FaultCase {"NoAnswerAlways", {ProgrammerFault::NoAnswer}, {}},
                      FaultCase {"WrongSecond", {ProgrammerFault::WrongByte, 'y', 1, 1}, {0x0D, '?', 0x0D}},
                      FaultCase {"ShortFirstTwo", {ProgrammerFault::ShortReply, 'y', 0, 2}, {0x0D}},
                      FaultCase {"OtherLetterUntouched", {ProgrammerFault::NoAnswer, 'x'}, {0x0D, 0x0D, 0x0D}}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(VirtualProgrammerTest, VersionTextAnswersSF)
{
    const Bytes reply = Send({'S', 'F'});
    EXPECT_EQ(std::string(reply.begin(), reply.end()), VirtualProgrammer::kVersionText);
}

}  // namespace
