/*
 * Drives a TAVRLoader through entering and leaving programming mode and checks the command letters
 * it sends, their timing, the texts it raises and whether the link stays open. Entry sends T, P,
 * B, x in that order and exit sends L, y; the signature command s goes between them. The loader,
 * the programmer that records commands and injects faults, the ports and the clock come from the
 * shared fixture base. Tests set faults or settings first, run one loader call, then compare
 * Letters() with the expected string. The link starts closed, and calls such as SetProgramming and
 * GetVersion open it on demand.
 */
#include "VirtualProgrammerLoader.h"
#include "tests/support/SystemText.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

class ProgrammingTest : public ::testing::Test, public VirtualProgrammerLoader {};

// DeviceByte and PollingByte are the data bytes expected after the letters T and B for one chip at
// one supply setting.
struct EntryCase {
    const char* Name;
    TChipType Chip;
    TUccType Ucc;
    std::uint8_t DeviceByte;
    std::uint8_t PollingByte;
};

class EntryBytesTest : public ::testing::TestWithParam<EntryCase>, public VirtualProgrammerLoader {};

TEST_P(EntryBytesTest, SendsTypePollingAndIndicatorCommands)
{
    // Chip and supply are set before entry, because changing either one while in programming mode
    // makes the loader leave it.
    loader.SetChipType(GetParam().Chip);
    loader.SetUccType(GetParam().Ucc);
    loader.SetProgramming(true);
    // Fatal on mismatch, so the [0] lookups below run only when a T and a B command were recorded.
    ASSERT_EQ(Letters(), "TPBx");
    EXPECT_EQ(CommandsOf('T')[0], (Bytes {'T', GetParam().DeviceByte}));
    EXPECT_EQ(CommandsOf('B')[0], (Bytes {'B', GetParam().PollingByte}));
    EXPECT_TRUE(loader.GetProgramming());
    EXPECT_TRUE(programmer.Programming());
    EXPECT_TRUE(programmer.Indicator());
}

// The supply setting decides bit 0x10 of the device byte: set at 5 V, cleared at 3 V. MEGA16 has
// code 119 = 0x77, so 3 V gives 0x67. The unknown chip has code 0 and sends just 0x10. Code 87 =
// 0x57 already has the bit, so 5 V leaves it at 0x57 and 3 V gives 0x47.
INSTANTIATE_TEST_SUITE_P(Chips, EntryBytesTest,
                         ::testing::Values(EntryCase {"Mega16At5V", ctMEGA16, ut5v, 0x77, 0},
                                           EntryCase {"Mega16At3V", ctMEGA16, ut3v, 0x67, 0},
                                           EntryCase {"UnknownAt5V", ctUnknown, ut5v, 0x10, 0},
                                           EntryCase {"S2313At3V", ct90S2313, ut3v, 87 & ~0x10, 127},
                                           EntryCase {"S2323At5V", ct90S2323, ut5v, 87 | 0x10, 255}),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(ProgrammingTest, EntryPausesHalfASecondAfterPAndAfterB)
{
    loader.SetProgramming(true);
    // Two separate pauses of 500 ms follow P and B, while T and P go out back to back. The 2 ms
    // margin leaves room for the bytes themselves.
    EXPECT_NEAR(ArrivalMs('B') - ArrivalMs('P'), 500.0, 2.0);
    EXPECT_NEAR(ArrivalMs('x') - ArrivalMs('B'), 500.0, 2.0);
    EXPECT_LT(ArrivalMs('P') - ArrivalMs('T'), 2.0);
}

// SetProgramming acts only on a change of state, so repeated calls add no letters. Exit has its
// own 500 ms pause between L and y, and it leaves the link open.
TEST_F(ProgrammingTest, EnteringTwiceSendsTheEntryOnceAndLeavingTwiceSendsTheExitOnce)
{
    loader.SetProgramming(true);
    loader.SetProgramming(true);
    loader.SetProgramming(false);
    loader.SetProgramming(false);
    EXPECT_EQ(Letters(), "TPBxLy");
    EXPECT_NEAR(ArrivalMs('y') - ArrivalMs('L'), 500.0, 2.0);
    EXPECT_TRUE(loader.GetActive());
}

TEST_F(ProgrammingTest, LeavingIgnoresWhatTheProgrammerAnswers)
{
    loader.SetProgramming(true);
    // One exit command gets no answer and the other a wrong one. Neither may raise, and the mode
    // must still end with the link open; only entry treats a bad answer as an error.
    programmer.AddFault({ProgrammerFault::NoAnswer, 'L'});
    programmer.AddFault({ProgrammerFault::WrongByte, 'y'});
    loader.SetProgramming(false);
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_TRUE(loader.GetActive());
}

// Sent lists the letters up to and including the step that fails, which shows that the loader
// stops right there.
struct EntryFailure {
    const char* Name;
    ProgrammerFaultRule Fault;
    const char* Text;
    const char* Sent;
};

class EntryFailureTest : public ::testing::TestWithParam<EntryFailure>, public VirtualProgrammerLoader {};

// Any failure while entering: nothing more is sent (no 'L', no 'y'), the link is closed,
// and the step's own text is raised.
TEST_P(EntryFailureTest, RaisesTheStepsTextClosesTheLinkAndSendsNoExit)
{
    programmer.AddFault(GetParam().Fault);
    EXPECT_EQ(ErrorText([&] { loader.SetProgramming(true); }), GetParam().Text);
    EXPECT_EQ(Letters(), GetParam().Sent);
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_FALSE(loader.GetActive());
    EXPECT_FALSE(ports.IsOpen(kPort));
    // The next operation opens the link again and enters anew.
    programmer.ClearFaults();
    // The recorded commands of the failed attempt are dropped too, so that Letters() shows the
    // second entry alone.
    programmer.ClearCommands();
    loader.SetProgramming(true);
    EXPECT_EQ(Letters(), "TPBx");
}

// A silent programmer and a wrong answer give the same text for a step, as the T and P pairs show.
// The texts are compared exactly: those for P and B have two spaces before the bracket, those for
// T and x have one.
INSTANTIATE_TEST_SUITE_P(
    Steps, EntryFailureTest,
    ::testing::Values(
        EntryFailure {"TypeSilent", {ProgrammerFault::NoAnswer, 'T'}, "Нет ответа от программатора (установка типа)", "T"},
        EntryFailure {"TypeWrong", {ProgrammerFault::WrongByte, 'T'}, "Нет ответа от программатора (установка типа)", "T"},
        EntryFailure {"EnterWrong", {ProgrammerFault::WrongByte, 'P'}, "Нет ответа от программатора  (вход в программирование)", "TP"},
        EntryFailure {"EnterSilent", {ProgrammerFault::NoAnswer, 'P'}, "Нет ответа от программатора  (вход в программирование)", "TP"},
        EntryFailure {"PollingSilent", {ProgrammerFault::NoAnswer, 'B'}, "Нет ответа от программатора  (загрузка байта полинга)", "TPB"},
        EntryFailure {"IndicatorWrong", {ProgrammerFault::WrongByte, 'x'}, "Нет ответа от программатора (индикация)", "TPBx"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(ProgrammingTest, ASilentProgrammerFailsAtTheTypeStepAfterAbout102Ms)
{
    programmer.AddFault({ProgrammerFault::NoAnswer});
    // The link is opened before the time is taken, so the measured span covers only the wait for
    // the answer to T.
    loader.SetActive(true);
    const std::int64_t start = clock.NowNs();
    EXPECT_EQ(ErrorText([&] { loader.SetProgramming(true); }), "Нет ответа от программатора (установка типа)");
    EXPECT_NEAR(static_cast<double>(clock.NowNs() - start) / 1e6, 102.0, 0.01);
}

// Missing answers are ignored while leaving, but a failing port is not: the system's EIO text
// reaches the caller, and both the mode and the link end up off.
TEST_F(ProgrammingTest, AVanishedPortWhileLeavingRaisesTheSystemTextAndEndsClosed)
{
    loader.SetProgramming(true);
    ports.SetVanished(kPort, true);
    EXPECT_EQ(ErrorText([&] { loader.SetProgramming(false); }), SystemText(EIO));
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_FALSE(loader.GetActive());
}

// Same must pass the value the loader already holds after setup; Different must end with the
// loader out of programming mode.
struct SettingChange {
    const char* Name;
    std::function<void(TAVRLoader&)> Same;
    std::function<void(TAVRLoader&)> Different;
};

class SettingChangeTest : public ::testing::TestWithParam<SettingChange>, public VirtualProgrammerLoader {};

// Setters compare before they act: an equal value sends nothing, a new one runs the normal exit
// (L, y) and keeps the link open.
TEST_P(SettingChangeTest, SameValueStaysInProgrammingAnotherLeavesItWithTheLinkOpen)
{
    loader.SetProgramming(true);
    GetParam().Same(loader);
    EXPECT_TRUE(loader.GetProgramming());
    EXPECT_EQ(Letters(), "TPBx");
    GetParam().Different(loader);
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_TRUE(loader.GetActive());
    EXPECT_EQ(Letters(), "TPBxLy");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingChangeTest,
    ::testing::Values(
        SettingChange {"UccType", [](TAVRLoader& l) { l.SetUccType(ut5v); }, [](TAVRLoader& l) { l.SetUccType(ut3v); }},
        SettingChange {"EraseBeforeWrite", [](TAVRLoader& l) { l.SetEraseBeforeWrite(false); },
                       [](TAVRLoader& l) { l.SetEraseBeforeWrite(true); }},
        SettingChange {"ChipType", [](TAVRLoader& l) { l.SetChipType(ctMEGA16); }, [](TAVRLoader& l) { l.SetChipType(ctMEGA32); }},
        SettingChange {"Fuses", [](TAVRLoader& l) { l.SetFuses({}); }, [](TAVRLoader& l) { l.SetFuses({fLB1}); }},
        SettingChange {"IgnoreSignatureNeverLeaves", [](TAVRLoader& l) { l.SetIgnoreSignature(true); },
                       [](TAVRLoader& l) {
                           // Switching this flag does not leave programming mode: Same has already
                           // turned it on without an exit. The explicit SetProgramming(false)
                           // supplies the L and y that the shared expectations ask for.
                           l.SetIgnoreSignature(false);
                           l.SetProgramming(false);
                       }}),
    [](const auto& param) { return std::string(param.param.Name); });

// With the link closed the call returns an empty string instead of opening the port. With the link
// open but the signature ignored, it returns empty before sending any command.
TEST_F(ProgrammingTest, SignatureIsEmptyWithoutAnyIoWhileClosedOrIgnored)
{
    EXPECT_EQ(loader.GetSignatureReal(), "");
    EXPECT_EQ(ports.OpenCount(kPort), 0);
    loader.SetActive(true);
    loader.SetIgnoreSignature(true);
    EXPECT_EQ(loader.GetSignatureReal(), "");
    EXPECT_TRUE(programmer.Commands().empty());
}

// The getter enters the mode for the one s command and restores the former state afterwards. The
// link has to be open first, otherwise the result would just be empty.
TEST_F(ProgrammingTest, SignatureOutsideProgrammingModeEntersAndLeavesAgain)
{
    loader.SetActive(true);
    EXPECT_EQ(loader.GetSignatureReal(), "1E9403");
    EXPECT_EQ(Letters(), "TPBxsLy");
    EXPECT_FALSE(loader.GetProgramming());
}

TEST_F(ProgrammingTest, SignatureInProgrammingModeSendsOnlyS)
{
    loader.SetProgramming(true);
    programmer.ClearCommands();
    EXPECT_EQ(loader.GetSignatureReal(), "1E9403");
    EXPECT_EQ(Letters(), "s");
    EXPECT_TRUE(loader.GetProgramming());
}

TEST_F(ProgrammingTest, ShortSignatureClearsProgrammingWithoutSendingAndClosesTheLink)
{
    loader.SetProgramming(true);
    programmer.ClearCommands();
    // A truncated reply counts as no answer. The loader gives up without L and y, so s stays the
    // only letter.
    programmer.AddFault({ProgrammerFault::ShortReply, 's'});
    EXPECT_EQ(ErrorText([&] { loader.GetSignatureReal(); }), "Нет ответа от программатора (чтение сигнатуры)");
    EXPECT_EQ(Letters(), "s");
    EXPECT_FALSE(loader.GetActive());
}

// The programmer still reports 1E9403 while MEGA32 expects 1E9502. The mismatch shows up only
// after entry, and unlike a failed entry step it runs the proper exit, L and y, before the link is
// closed.
TEST_F(ProgrammingTest, AWrongChipTypeFailsTheSignatureCheckOfMemoryOperations)
{
    loader.SetChipType(ctMEGA32);
    std::vector<std::uint8_t> image(1024);
    EXPECT_EQ(ErrorText([&] { loader.ReadEEPROM(image, 16); }), "Тип микросхемы указан неверно");
    EXPECT_EQ(Letters(), "TPBxsLy");
    EXPECT_FALSE(loader.GetActive());
}

TEST_F(ProgrammingTest, AChipWithoutSignatureKeyAlwaysFailsTheCheck)
{
    loader.SetChipType(ct89S8252);
    // A chip with no SIGN key gets the template "0", which cannot equal a six-digit signature, so
    // memory operations on it stop at the check.
    EXPECT_EQ(loader.GetSignatureTemplate(), "0");
    std::vector<std::uint8_t> image(2048);
    EXPECT_EQ(ErrorText([&] { loader.ReadEEPROM(image, 16); }), "Тип микросхемы указан неверно");
}

// GetVersion opens the link by itself and needs no programming mode. The link stays open after
// success and is closed when the answer is missing, as the next test shows.
TEST_F(ProgrammingTest, VersionIsTheTextTheProgrammerSends)
{
    EXPECT_EQ(loader.GetVersion(), VirtualProgrammer::kVersionText);
    EXPECT_TRUE(loader.GetActive());
    EXPECT_EQ(CommandsOf('S')[0], (Bytes {'S', 'F'}));
}

TEST_F(ProgrammingTest, NoVersionTextRaisesItsMessageAndClosesTheLink)
{
    programmer.AddFault({ProgrammerFault::NoAnswer, 'S'});
    EXPECT_EQ(ErrorText([&] { loader.GetVersion(); }), "Нет ответа от программатора (Чтение версии)");
    EXPECT_FALSE(loader.GetActive());
}

}  // namespace
