/*
 * Exercises erasing, reading and writing of flash and EEPROM, judged by the programmer's command
 * log, the simulated memories and the progress calls. An operation checks chip type, memory and
 * buffer size before a byte is sent, then enters programming mode, sets an address, streams the
 * data and leaves again. Flash is written page by page with blank pages skipped, EEPROM byte by
 * byte with nothing skipped. When a step inside programming mode fails, the loader tries to leave
 * the mode, closes the link and raises the error, so the next call opens the port again.
 */
#include "VirtualProgrammerLoader.h"
#include "tests/support/SystemText.h"

#include "programmer/IntelHex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

using Bytes = std::vector<std::uint8_t>;

class MemoryTest : public ::testing::Test, public VirtualProgrammerLoader {
protected:
    MemoryTest() { loader.SetIgnoreSignature(true); }  // as the station runs

    // Fills the first nonBlank bytes with i * 7 + 1 cut to eight bits and leaves the rest erased
    // (0xFF). As 7 is odd, a run of 256 bytes takes on all 256 values, 0xFF too: i = 146 gives
    // 1023, whose low byte is 0xFF, so a used page can contain a blank-looking byte.
    static Bytes Pattern(std::size_t size, std::size_t nonBlank)
    {
        Bytes image(size, 0xFF);
        for (std::size_t i = 0; i < nonBlank; ++i)
            image[i] = static_cast<std::uint8_t>(i * 7 + 1);
        return image;
    }
};

TEST_F(MemoryTest, TwoPageFlashWriteSendsOnlyTheNonBlankPagesWithTheirProgress)
{
    // 200 bytes reach into the second page of 128, so two pages are sent and the others, all 0xFF,
    // are skipped.
    const Bytes image = Pattern(16384, 200);
    EXPECT_EQ(loader.WriteFlash(image, 16384), 0);

    // One page on the wire: its address, 64 words as low byte 'c' then high byte 'C', the same
    // address again, and 'm' to program it.
    std::string page = "A";
    for (int k = 0; k < 64; ++k)
        page += "cC";
    page += "Am";
    EXPECT_EQ(Letters(), "TPBx" + page + page + "Ly");
    const auto addresses = CommandsOf('A');
    ASSERT_EQ(addresses.size(), 4u);
    EXPECT_EQ(addresses[0], (Bytes {'A', 0x00, 0x00}));
    EXPECT_EQ(addresses[1], (Bytes {'A', 0x00, 0x00}));
    // Addresses count words, high byte first: 0x0040 is word 64, byte 128, the start of the second
    // page.
    EXPECT_EQ(addresses[2], (Bytes {'A', 0x00, 0x40}));
    EXPECT_EQ(addresses[3], (Bytes {'A', 0x00, 0x40}));

    std::vector<ProgressCall> expected;
    // Positions are reported every 8 bytes of the pages sent, 0 to 248, which makes 32 calls; the
    // skipped pages report nothing, and the closing call gives count - 1.
    for (int p = 0; p <= 248; p += 8)
        expected.push_back({16384, p});
    expected.push_back({16384, 16383});
    EXPECT_EQ(progress, expected);
    EXPECT_TRUE(std::all_of(senders.begin(), senders.end(), [&](TAVRLoader* s) { return s == &loader; }));

    EXPECT_TRUE(std::equal(image.begin(), image.end(), mcu.Flash().begin()));
    EXPECT_EQ(mcu.PageWrites(), 2u);
    EXPECT_FALSE(loader.GetProgramming());
}

TEST_F(MemoryTest, EveryPageWritePausesThirtyMs)
{
    // A page sends 'A' twice, so index 2 is the 'A' that opens the second page and directly
    // follows the first 'm'. The upper limit is 30 + 4 x 0.6 = 32.4 ms, with 0.6 rounded up from
    // 11 bits / 19200 = 0.573 ms.
    loader.WriteFlash(Pattern(16384, 200), 16384);
    // 30 ms, plus the wire time at 19200 bit/s of the ack and of the next 'A' (4 bytes).
    const double gap = ArrivalMs('A', 2) - ArrivalMs('m', 0);
    EXPECT_GE(gap, 30.0);
    EXPECT_LT(gap, 30.0 + 4 * 0.6);
}

TEST_F(MemoryTest, BytesOfThePageBeyondTheCountAreSentAsFF)
{
    const Bytes image = {0x11, 0x22, 0x33};
    // The image holds just three bytes, so word 1 takes 0x33 as its low byte and the filler 0xFF
    // as its high byte. The other 62 words are filler too, because there is nothing in the image
    // to read for them.
    loader.WriteFlash(image, 3);
    const auto low = CommandsOf('c');
    const auto high = CommandsOf('C');
    ASSERT_EQ(low.size(), 64u);
    EXPECT_EQ(low[0], (Bytes {'c', 0x11}));
    EXPECT_EQ(high[0], (Bytes {'C', 0x22}));
    EXPECT_EQ(low[1], (Bytes {'c', 0x33}));
    EXPECT_EQ(high[1], (Bytes {'C', 0xFF}));
    EXPECT_TRUE(std::all_of(low.begin() + 2, low.end(), [](const Bytes& c) { return c[1] == 0xFF; }));
    EXPECT_EQ(progress.back(), (ProgressCall {16384, 2}));
}

TEST_F(MemoryTest, AnAllBlankImageSendsNoFlashCommandButStillErasesFirstWhenAsked)
{
    const Bytes blank(16384, 0xFF);
    // A blank image has no page to send, but programming mode is still entered and left. The erase
    // belongs to the call and not to a page, so it happens regardless.
    loader.WriteFlash(blank, 16384);
    EXPECT_EQ(Letters(), "TPBxLy");
    programmer.ClearCommands();
    loader.SetEraseBeforeWrite(true);
    loader.WriteFlash(blank, 16384);
    EXPECT_EQ(Letters(), "TPBxeLy");
}

TEST_F(MemoryTest, EraseBeforeWriteProgramsOverOldContent)
{
    // The old content is all zeros. The image touches three pages of 128 and the rest is never
    // sent, so the comparison over all 16384 bytes holds only if the erase set the skipped pages
    // to 0xFF.
    mcu.Flash().assign(mcu.Flash().size(), 0x00);
    loader.SetEraseBeforeWrite(true);
    const Bytes image = Pattern(16384, 300);
    loader.WriteFlash(image, 16384);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), mcu.Flash().begin()));
}

TEST_F(MemoryTest, ChipEraseOutsideProgrammingModeEntersWaitsAndLeaves)
{
    loader.ChipErase();
    EXPECT_EQ(Letters(), "TPBxeLy");
    EXPECT_NEAR(ArrivalMs('L') - ArrivalMs('e'), 200.0, 2.0);
    EXPECT_EQ(mcu.Erases(), 1u);
    EXPECT_FALSE(loader.GetProgramming());
}

TEST_F(MemoryTest, ChipEraseInProgrammingModeStaysInIt)
{
    // ChipErase leaves programming mode only if it entered it, so a caller already in the mode can
    // go on with further commands.
    loader.SetProgramming(true);
    programmer.ClearCommands();
    loader.ChipErase();
    EXPECT_EQ(Letters(), "e");
    EXPECT_TRUE(loader.GetProgramming());
}

TEST_F(MemoryTest, ReadingTheWholeEepromReportsEverySixteenBytesThenTheLast)
{
    std::iota(mcu.Eeprom().begin(), mcu.Eeprom().end(), std::uint8_t {0});
    Bytes image(512);
    EXPECT_EQ(loader.ReadEEPROM(image, 512), 512);
    EXPECT_EQ(Letters(), "TPBxA" + std::string(512, 'd') + "Ly");
    EXPECT_TRUE(std::equal(image.begin(), image.end(), mcu.Eeprom().begin()));
    std::vector<ProgressCall> expected;
    for (int p = 0; p <= 496; p += 16)
        expected.push_back({512, p});
    expected.push_back({512, 511});
    EXPECT_EQ(progress, expected);
}

TEST_F(MemoryTest, ReadingPartOfTheEepromStopsAtTheCount)
{
    Bytes image(32);
    EXPECT_EQ(loader.ReadEEPROM(image, 32), 32);
    // Position 32 is reported although byte 32 is not read, then the closing call gives 32 - 1 =
    // 31, so the values do not rise strictly. A read of the whole chip reports no 512, only 496
    // and then 511.
    EXPECT_EQ(progress, (std::vector<ProgressCall> {{512, 0}, {512, 16}, {512, 32}, {512, 31}}));
    EXPECT_EQ(CommandsOf('d').size(), 32u);
}

TEST_F(MemoryTest, EepromWriteSendsEveryByteFFIncluded)
{
    Bytes image(512, 0xFF);
    image[7] = 0x42;
    // No erase comes before an EEPROM write, so a skipped 0xFF would leave the old 0x00 in place;
    // the comparison depends on all 512 bytes being sent.
    mcu.Eeprom().assign(512, 0x00);
    EXPECT_EQ(loader.WriteEEPROM(image, 512), 512);
    EXPECT_EQ(CommandsOf('D').size(), 512u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), mcu.Eeprom().begin()));
    EXPECT_EQ(progress.back(), (ProgressCall {512, 511}));
}

TEST_F(MemoryTest, FlashReadsBackWhatWasWrittenWordByWord)
{
    const Bytes image = Pattern(16384, 16384);
    loader.WriteFlash(image, 16384);
    Bytes back(16384);
    EXPECT_EQ(loader.ReadFlash(back, 16384), 16384);
    EXPECT_EQ(back, image);
    EXPECT_EQ(CommandsOf('R').size(), 8192u);
    EXPECT_EQ(progress.back(), (ProgressCall {16384, 16383}));
}

TEST_F(MemoryTest, WithTheSignatureCheckOnTheSignatureIsReadRightAfterEntering)
{
    loader.SetIgnoreSignature(false);
    Bytes image(32);
    EXPECT_EQ(loader.ReadEEPROM(image, 32), 32);
    EXPECT_EQ(Letters(), "TPBxsA" + std::string(32, 'd') + "Ly");
}

// The 89S8252 is byte-addressed and has no page buffer: the whole flash is one "page",
// every byte goes with 'C', no page write follows, and 'R' returns one byte.
TEST(ByteAddressedChip, FlashWithoutPagesRoundTripsByteByByte)
{
    VirtualProgrammerLoader s(ct89S8252);
    s.loader.SetIgnoreSignature(true);  // the table has no signature for it
    // Only three bytes will differ from 0xFF, yet all 8192 are sent: blankness is judged per page,
    // and here the single page is the whole flash.
    Bytes image(8192, 0xFF);
    image[0] = 0x02;
    image[1] = 0x00;
    image[8191] = 0x33;
    s.loader.WriteFlash(image, 8192);
    EXPECT_EQ(s.CommandsOf('T')[0], (Bytes {'T', 25 | 0x10}));
    EXPECT_EQ(s.CommandsOf('C').size(), 8192u);
    EXPECT_TRUE(s.CommandsOf('c').empty());
    EXPECT_TRUE(s.CommandsOf('m').empty());
    EXPECT_EQ(s.CommandsOf('A').size(), 1u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), s.mcu.Flash().begin()));

    s.programmer.ClearCommands();
    Bytes back(8192);
    EXPECT_EQ(s.loader.ReadFlash(back, 8192), 8192);
    EXPECT_EQ(back, image);
    EXPECT_EQ(s.CommandsOf('R').size(), 8192u);
}

TEST_F(MemoryTest, ListOverloadsRoundTripThroughIntelHex)
{
    const Bytes image = Pattern(16384, 1000);
    std::vector<std::string> lines;
    BinToHex(lines, image, 16384);
    // The return values are not uniform: writing flash gives 0 and reading it 16384, writing
    // EEPROM gives 512 and reading it 0, so a zero from these overloads does not signal failure.
    EXPECT_EQ(loader.WriteFlash(lines), 0);
    std::vector<std::string> read {"stale line"};
    EXPECT_EQ(loader.ReadFlash(read), 16384);
    EXPECT_EQ(read, lines);

    const Bytes eeprom = Pattern(512, 175);
    std::vector<std::string> eepromLines;
    BinToHex(eepromLines, eeprom, 512);
    EXPECT_EQ(loader.WriteEEPROM(eepromLines), 512);
    EXPECT_EQ(loader.ReadEEPROM(read), 0);
    EXPECT_EQ(read, eepromLines);
}

TEST_F(MemoryTest, AHexFileWithABadChecksumRaisesItsMessageAndSendsNothing)
{
    // The bytes 03, 0C, 94 and 2A add up to 0xCD, which calls for the checksum 0x33, not 0x34. The
    // message counts lines from zero, and the text is parsed before the port is opened.
    const std::vector<std::string> lines = {":030000000C942A34", ":00000001FF"};
    EXPECT_EQ(ErrorText([&] { loader.WriteFlash(lines); }), "Ошибка контрольной суммы, строка 0");
    EXPECT_TRUE(programmer.Commands().empty());
    EXPECT_EQ(ports.OpenCount(kPort), 0);
}

TEST_F(MemoryTest, ListOverloadsWithoutAChipTypeReturnZeroSilently)
{
    loader.SetChipType(ctUnknown);
    std::vector<std::string> lines {"x"};
    EXPECT_EQ(loader.ReadFlash(lines), 0);
    EXPECT_TRUE(lines.empty());
    // "garbage" raises nothing, which shows that the chip type is tested before the text is
    // parsed. The buffer overloads raise an error in the same situation.
    EXPECT_EQ(loader.WriteEEPROM(std::vector<std::string> {"garbage"}), 0);
    EXPECT_TRUE(programmer.Commands().empty());
}

struct BufferCase {
    const char* Name;
    std::function<void(TAVRLoader&, Bytes&)> Call;
    std::size_t BufferSize;
};

class BufferTest : public ::testing::TestWithParam<BufferCase>, public VirtualProgrammerLoader {};

// Whatever count arrives, nothing is read from or written past the caller's buffer;
// the call is refused before anything is sent and the link stays as it was.
TEST_P(BufferTest, ACountBeyondTheBufferIsRefusedBeforeAnyIo)
{
    Bytes buffer(GetParam().BufferSize, 0xAB);
    loader.SetActive(true);
    EXPECT_EQ(ErrorText([&] { GetParam().Call(loader, buffer); }), "Размер буфера меньше указанного числа байтов");
    EXPECT_TRUE(programmer.Commands().empty());
    EXPECT_TRUE(loader.GetActive());
}

// ReadFlashOddCount is refused with a buffer as large as its count: flash is read in words, so 3
// bytes would need room for 4.
INSTANTIATE_TEST_SUITE_P(
    Calls, BufferTest,
    ::testing::Values(
        BufferCase {"ReadEeprom", [](TAVRLoader& l, Bytes& b) { l.ReadEEPROM(b, 512); }, 511},
        BufferCase {"WriteEeprom", [](TAVRLoader& l, Bytes& b) { l.WriteEEPROM(b, 100000); }, 16},
        BufferCase {"ReadFlashOddCount", [](TAVRLoader& l, Bytes& b) { l.ReadFlash(b, 3); }, 3},
        BufferCase {"WriteFlash", [](TAVRLoader& l, Bytes& b) { l.WriteFlash(b, 16384); }, 200},
        BufferCase {"HexToBin", [](TAVRLoader& l, Bytes& b) { l.HexToBin({":00000001FF"}, b, 64); }, 10},
        BufferCase {"BinToHex",
                    [](TAVRLoader& l, Bytes& b) {
                        std::vector<std::string> lines;
                        l.BinToHex(lines, b, 64);
                    },
                    10}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(MemoryTest, ACountBeyondTheChipNeedsNoMoreBufferThanTheChip)
{
    Bytes image(512);
    // The buffer is measured against the smaller of count and chip size, so 512 bytes suffice for
    // a count of 100000. The closing progress call still uses the count as given, 100000 - 1.
    EXPECT_EQ(loader.ReadEEPROM(image, 100000), 512);
    EXPECT_EQ(progress.back(), (ProgressCall {512, 99999}));
}

struct PreconditionCase {
    const char* Name;
    TChipType Chip;
    std::function<void(TAVRLoader&, Bytes&)> Call;
    const char* Text;
};

class PreconditionTest : public ::testing::TestWithParam<PreconditionCase>, public VirtualProgrammerLoader {};

TEST_P(PreconditionTest, BufferMethodsRefuseWithoutChipOrMemory)
{
    loader.SetChipType(GetParam().Chip);
    Bytes buffer(16);
    EXPECT_EQ(ErrorText([&] { GetParam().Call(loader, buffer); }), GetParam().Text);
    EXPECT_TRUE(programmer.Commands().empty());
    EXPECT_FALSE(loader.GetActive());
}

INSTANTIATE_TEST_SUITE_P(
    Chips, PreconditionTest,
    ::testing::Values(
        PreconditionCase {"UnknownReadEeprom", ctUnknown, [](TAVRLoader& l, Bytes& b) { l.ReadEEPROM(b, 16); },
                          "Тип микросхемы не установлен"},
        PreconditionCase {"UnknownWriteFlash", ctUnknown, [](TAVRLoader& l, Bytes& b) { l.WriteFlash(b, 16); },
                          "Тип микросхемы не установлен"},
        PreconditionCase {"NoEepromOn89S53", ct89S53, [](TAVRLoader& l, Bytes& b) { l.WriteEEPROM(b, 16); },
                          "Микросхема не имеет памяти указанного типа"},
        PreconditionCase {"NoFlashOn17C65", ct17C65, [](TAVRLoader& l, Bytes& b) { l.ReadFlash(b, 16); },
                          "Микросхема не имеет памяти указанного типа"}),
    [](const auto& param) { return std::string(param.param.Name); });

struct RecoveryCase {
    const char* Name;
    std::function<void(TAVRLoader&)> Call;
    ProgrammerFaultRule Fault;
    const char* Text;
    const char* LastLetters;  // what the programmer saw last
};

class RecoveryTest : public ::testing::TestWithParam<RecoveryCase>, public VirtualProgrammerLoader {
protected:
    RecoveryTest() { loader.SetIgnoreSignature(true); }
};

// A chip operation that fails leaves programming mode ('L', 'y'), closes the link and
// raises the same text; the next operation starts from a fresh opening.
TEST_P(RecoveryTest, LeavesProgrammingClosesTheLinkAndRaisesTheSameText)
{
    programmer.AddFault(GetParam().Fault);
    EXPECT_EQ(ErrorText([&] { GetParam().Call(loader); }), GetParam().Text);
    const std::string letters = Letters();
    const std::string tail = GetParam().LastLetters;
    // Taking the smaller length keeps the unsigned subtraction from wrapping when fewer letters
    // were sent than expected; the whole log is compared then.
    EXPECT_EQ(letters.substr(letters.size() - std::min(letters.size(), tail.size())), tail) << letters;
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_FALSE(loader.GetActive());
    EXPECT_FALSE(ports.IsOpen(kPort));
    // Where the operation left programming mode by sending, the programmer left it too.
    if (tail.ends_with("Ly")) {
        EXPECT_FALSE(programmer.Programming());
    }

    programmer.ClearFaults();
    Bytes image(32);
    EXPECT_EQ(loader.ReadEEPROM(image, 32), 32);
    EXPECT_EQ(ports.OpenCount(kPort), 2);
}

const auto readEeprom = [](TAVRLoader& l) {
    Bytes b(512);
    l.ReadEEPROM(b, 512);
};
const auto writeEeprom = [](TAVRLoader& l) {
    Bytes b(512, 0x00);
    l.WriteEEPROM(b, 512);
};
const auto readFlash = [](TAVRLoader& l) {
    Bytes b(64);
    l.ReadFlash(b, 64);
};
const auto writeFlash = [](TAVRLoader& l) {
    Bytes b(256, 0x00);
    l.WriteFlash(b, 256);
};

// Fault indexes count from zero. The 256 bytes of writeFlash are two pages, so 'A' 1 is the first
// page's second address, sent after the data, hence "CALy"; 'C' 63 is the last byte of that page
// and 'm' 1 the second page's write. With 'B' unanswered, entry never completes, so neither 'L'
// nor 'y' is sent.
INSTANTIATE_TEST_SUITE_P(
    Operations, RecoveryTest,
    ::testing::Values(
        RecoveryCase {"EraseNoAck", [](TAVRLoader& l) { l.ChipErase(); }, {ProgrammerFault::WrongByte, 'e'},
                      "Ошибка при стирании", "eLy"},
        RecoveryCase {"ReadEepromAddress", readEeprom, {ProgrammerFault::NoAnswer, 'A'},
                      "Нет ответа от программатора (установка адреса)", "ALy"},
        RecoveryCase {"ReadEepromByte", readEeprom, {ProgrammerFault::NoAnswer, 'd', 100, 1},
                      "Нет ответа от программатора (чтение)", "dLy"},
        RecoveryCase {"WriteEepromAddress", writeEeprom, {ProgrammerFault::WrongByte, 'A'},
                      "Нет ответа от программатора (установка адреса)", "ALy"},
        RecoveryCase {"WriteEepromByte", writeEeprom, {ProgrammerFault::WrongByte, 'D', 7, 1}, "Ошибка записи", "DLy"},
        RecoveryCase {"ReadFlashAddress", readFlash, {ProgrammerFault::NoAnswer, 'A'},
                      "Нет ответа от программатора (установка адреса)", "ALy"},
        RecoveryCase {"ReadFlashWordShort", readFlash, {ProgrammerFault::ShortReply, 'R', 3, 1},
                      "Нет ответа от программатора (чтение)", "RLy"},
        RecoveryCase {"WriteFlashFirstAddress", writeFlash, {ProgrammerFault::WrongByte, 'A'}, "Ошибка установки адреса",
                      "ALy"},
        RecoveryCase {"WriteFlashPageAddress", writeFlash, {ProgrammerFault::NoAnswer, 'A', 1, 1},
                      "Ошибка установки адреса", "CALy"},
        RecoveryCase {"WriteFlashLowByte", writeFlash, {ProgrammerFault::WrongByte, 'c', 5, 1}, "Ошибка записи данных",
                      "cLy"},
        RecoveryCase {"WriteFlashHighByte", writeFlash, {ProgrammerFault::NoAnswer, 'C', 63, 1}, "Ошибка записи данных",
                      "CLy"},
        RecoveryCase {"WriteFlashPage", writeFlash, {ProgrammerFault::WrongByte, 'm', 1, 1}, "Ошибка записи", "mLy"},
        RecoveryCase {"WriteFlashEraseFirst",
                      [](TAVRLoader& l) {
                          l.SetEraseBeforeWrite(true);
                          writeFlash(l);
                      },
                      {ProgrammerFault::NoAnswer, 'e'}, "Ошибка при стирании", "eLy"},
        RecoveryCase {"EntryFailsWithoutExit", readEeprom, {ProgrammerFault::NoAnswer, 'B'},
                      "Нет ответа от программатора  (загрузка байта полинга)", "TPB"}),
    [](const auto& param) { return std::string(param.param.Name); });

// Passes bytes on to the programmer and pulls the port out once the given letter went by.
class VanishAfterLetter final : public SerialDevice {
public:
    VanishAfterLetter(SerialDevice& inner, VirtualSerialPortFactory& ports, std::uint8_t letter)
        : inner_(inner), ports_(ports), letter_(letter)
    {
    }
    void Receive(std::uint8_t byte, std::int64_t arrivalNs, std::vector<std::uint8_t>& reply) override
    {
        // The byte is passed on first, so the programmer still logs the letter; the next use of
        // the port is the one that fails.
        inner_.Receive(byte, arrivalNs, reply);
        if (byte == letter_)
            ports_.SetVanished(kPort, true);
    }

private:
    // Both references are borrowed, so their objects must outlive this one.
    SerialDevice& inner_;
    VirtualSerialPortFactory& ports_;
    std::uint8_t letter_;
};

TEST_F(MemoryTest, WhenLeavingFailsTooItsTextPropagatesAndTheLinkEndsClosed)
{
    VanishAfterLetter device(programmer, ports, 'L');
    ports.Attach(kPort, device);
    // The erase fails first, and leaving then fails as well: 'L' gets through and the port is gone
    // before 'y'. The EIO text of the second failure replaces the erase error, while the loader
    // still clears its programming state and closes the link.
    programmer.AddFault({ProgrammerFault::WrongByte, 'e'});
    EXPECT_EQ(ErrorText([&] { loader.ChipErase(); }), SystemText(EIO));
    EXPECT_EQ(Letters(), "TPBxeL");
    EXPECT_FALSE(loader.GetProgramming());
    EXPECT_FALSE(loader.GetActive());
    EXPECT_FALSE(ports.IsOpen(kPort));
}

}  // namespace
