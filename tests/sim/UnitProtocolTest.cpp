// The simulated unit on the wire: symbol bytes and end marks, the faults a scenario
// asks for, and how the unit keeps in step with a station that begins a phase again.
#include "UnitBench.h"
#include "sim/programmer/McuFromChipTable.h"
#include "sim/programmer/VirtualProgrammer.h"
#include "sim/unit/UnitFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The ten bytes of the command phase. The end mark 0xAA is also the symbol for the bit pair 2, as
// in 0x0900, so a mark is told from a symbol by its place: the ninth and tenth byte.
Bytes CommandBytes(std::uint16_t word)
{
    Bytes bytes = SymbolBytes(word);
    bytes.insert(bytes.end(), {kMark, kMark});
    return bytes;
}

// Byte for byte the same as CommandBytes(0x0000): the station sends zero symbols while it reads.
// The poll tests further down depend on this likeness.
const Bytes kStatusRead = {0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, kMark, kMark};

// The words the unit really ran, in order. A word that was cut short or spoilt before its second
// end mark does not appear, which is what the resync tests check.
std::vector<std::uint16_t> WordsRun(const VirtualUnit& unit)
{
    std::vector<std::uint16_t> words;
    for (const auto& r : unit.Commands())
        words.push_back(r.word);
    return words;
}

TEST(UnitWireFormat, GeneralTestStartAndItsRunningStatusByteByByte)
{
    UnitBench b;
    EXPECT_EQ(CommandBytes(0x3D00), (Bytes {0x28, 0xEB, 0xEB, 0x69, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA}));
    // The command has to go first, as it brings the unit to the status phase. What the replies
    // carry meanwhile is left open here; they need only be valid symbols, with both marks at the
    // end.
    const Bytes sendReplies = b.wire.RelayAll(CommandBytes(0x3D00));
    EXPECT_TRUE(std::all_of(sendReplies.begin(), sendReplies.end() - 2, [](std::uint8_t r) { return IsValid(r) && !IsCorrupted(r); }));
    EXPECT_EQ(sendReplies[8], kMark);
    EXPECT_EQ(sendReplies[9], kMark);
    // 0x403D in pairs from the top is 1 0 0 0 0 3 3 1, which gives 69 28 28 28 28 EB EB 69.
    EXPECT_EQ(b.wire.RelayAll(kStatusRead), (Bytes {0x69, 0x28, 0x28, 0x28, 0x28, 0xEB, 0xEB, 0x69, 0xAA, 0xAA}));
    EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x3D00}));
}

TEST(UnitWireFormat, AbortAndPollAsTheStationSendsThem)
{
    UnitBench b;
    EXPECT_EQ(CommandBytes(0x0900), (Bytes {0x28, 0x28, 0xAA, 0x69, 0x28, 0x28, 0x28, 0x28, 0xAA, 0xAA}));
    EXPECT_EQ(b.wire.Plain(0x0900), 0x20FA);
    EXPECT_EQ(b.wire.Plain(0x0000), 0x20FA);
    EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x0900, 0x0000}));
    EXPECT_EQ(b.unit.Count().exchanges, 2u);
}

TEST(UnitWireFormat, ReachedThroughTheProgrammersRelay)
{
    VirtualClock clock;
    VirtualUnit unit(clock);
    VirtualMcu mcu(DescribeChip(ctMEGA16));
    VirtualProgrammer programmer(mcu);
    programmer.AttachTarget(&unit);
    Bytes status;
    Bytes all = CommandBytes(0x3D00);
    all.insert(all.end(), kStatusRead.begin(), kStatusRead.end());
    // Each byte goes as the command 'u' followed by the byte itself, and the two together must
    // bring exactly one byte back, otherwise the replies would no longer line up with what was
    // sent.
    for (std::uint8_t byte : all) {
        std::vector<std::uint8_t> reply;
        programmer.Receive('u', clock.NowNs(), reply);
        programmer.Receive(byte, clock.NowNs(), reply);
        ASSERT_EQ(reply.size(), 1u);
        status.push_back(reply[0]);
    }
    // The first ten replies belong to the command phase and are skipped.
    EXPECT_EQ(Bytes(status.begin() + 10, status.end()), (Bytes {0x69, 0x28, 0x28, 0x28, 0x28, 0xEB, 0xEB, 0x69, 0xAA, 0xAA}));
    EXPECT_EQ(unit.RunningCommand(), 0x3D00);
}

TEST(UnitWireFormat, CorruptedTwinKeepsMarkerAndValueBits)
{
    // The twin differs in the top bit alone: 0xAA becomes 0x2A, 0x28 becomes 0xA8. The two value
    // bits survive, so a reader that did not test for corruption would decode the word without
    // noticing.
    EXPECT_EQ(CorruptedSymbol(0xAA), 0x2A);
    EXPECT_EQ(CorruptedSymbol(0x28), 0xA8);
    EXPECT_EQ(CorruptedSymbol(0x69), 0xE9);
    EXPECT_EQ(CorruptedSymbol(0xEB), 0x6B);
    for (std::uint8_t s : {0x28, 0x69, 0xAA, 0xEB})
        EXPECT_TRUE(IsCorrupted(CorruptedSymbol(s)));
}

// One exchange with one fault, and how often the station must begin each phase again. Eleven
// restarts means it gave up, because Exchange counts the restart before it compares the count with
// its limit of 10.
struct FaultCase {
    const char* scenario;
    std::uint16_t word;
    std::optional<std::uint16_t> status;  // nullopt: the station gives up
    int sendRestarts;
    int receiveRestarts;
    std::function<void(const UnitBench&)> more;
};

TEST(UnitFaultsOnTheWire, EachFaultMakesTheStationBeginAgainAsItShould)
{
    // Where no relay is repeated, replies 0 to 9 belong to the command phase, 10 to 17 are the
    // status symbols, and 18 and 19 the status marks: status symbol 3 is replies[12]. A symbol may
    // take 70 relays without an answer; at 71 the phase fails and begins again after 500 ms.
    const FaultCase cases[] = {
        {"fault silent", 0x0000, std::nullopt, 11, 0,
         [](const UnitBench& b) {
             // Eleven attempts of 75 relays each, all spent on the first symbol.
             EXPECT_TRUE(std::all_of(b.wire.replies.begin(), b.wire.replies.end(), [](std::uint8_t r) { return r == 0xFF; }));
             EXPECT_TRUE(b.unit.Commands().empty());
         }},
        {"fault silent as 0x00", 0x0000, std::nullopt, 11, 0,
         [](const UnitBench& b) { EXPECT_EQ(b.wire.replies.front(), 0x00); }},
        {"fault silent 70", 0x3D00, 0x403D, 0, 0,
         [](const UnitBench& b) { EXPECT_EQ(b.wire.counts.front(), 70); }},
        // The valid reply comes at the 72nd relay: the station counts 71, a failure.
        {"fault silent 71", 0x3D00, 0x403D, 1, 0,
         [](const UnitBench& b) {
             EXPECT_EQ(b.wire.counts.front(), 71);
             EXPECT_EQ(b.wire.replies[71], 0x28);
             EXPECT_EQ(b.unit.Commands().size(), 1u);
         }},
        {"fault silent 75", 0x3D00, 0x403D, 1, 0,
         [](const UnitBench& b) { EXPECT_EQ(b.wire.counts.front(), 75); }},
        {"fault silent 80 status 4", 0x3D00, 0x403D, 0, 1,
         [](const UnitBench& b) { EXPECT_EQ(b.unit.Commands().size(), 1u); }},
        {"fault corrupt status 3", 0x3D00, 0x403D, 0, 1,
         [](const UnitBench& b) { EXPECT_EQ(b.wire.replies[12], 0xA8); }},
        {"fault corrupt as 0x2A status 1", 0x3D00, 0x403D, 0, 1,
         [](const UnitBench& b) { EXPECT_EQ(b.wire.replies[10], 0x2A); }},
        {"fault corrupt command 2", 0x3D00, 0x403D, 1, 0,
         [](const UnitBench& b) { EXPECT_EQ(b.unit.Commands().size(), 1u); }},
        {"fault corrupt 3 status 1", 0x3D00, 0x403D, 0, 3, nullptr},
        {"fault corrupt always status 8", 0x3D00, std::nullopt, 0, 11,
         [](const UnitBench& b) { EXPECT_EQ(b.unit.Commands().size(), 1u); }},  // never run again
        {"fault endmark command-mark 2", 0x3D00, 0x403D, 1, 0,
         [](const UnitBench& b) {
             // The second command mark is the tenth reply. 0xEB is a valid symbol but not the
             // mark, so the phase fails at once, without any repeated relay.
             EXPECT_EQ(b.wire.replies[9], 0xEB);
             EXPECT_EQ(b.unit.Commands().size(), 1u);  // not run on the spoilt attempt
             EXPECT_EQ(b.unit.Count().wrongEndMarks, 1u);
         }},
        // No symbol at all in place of the mark is no reply: the station tries again.
        {"fault endmark as 0x00 status-mark 1", 0x3D00, 0x403D, 0, 0,
         [](const UnitBench& b) {
             // 0x00 is no symbol, so RelaySymbol just relays the mark again and gets 0xAA as the
             // next reply. One extra relay is far below the limit and nothing restarts. In the
             // next case 0x69 is a symbol and does cost a restart.
             EXPECT_EQ(b.wire.replies[18], 0x00);
             EXPECT_EQ(b.wire.replies[19], 0xAA);
         }},
        {"fault endmark as 0x69 status-mark 1", 0x3D00, 0x403D, 0, 1,
         [](const UnitBench& b) { EXPECT_EQ(b.wire.replies[18], 0x69); }},
        {"fault endmark on 3D00 command-mark 1", 0x3D00, 0x403D, 1, 0, nullptr},
        {"fault endmark on 0900 command-mark 1", 0x3D00, 0x403D, 0, 0, nullptr},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        UnitBench b(c.scenario);
        EXPECT_EQ(b.wire.Exchange(c.word), c.status);
        EXPECT_EQ(b.wire.sendRestarts, c.sendRestarts);
        EXPECT_EQ(b.wire.receiveRestarts, c.receiveRestarts);
        // Some cases have nothing further to check, and calling an empty std::function would
        // throw.
        if (c.more)
            c.more(b);
    }
}

struct ChoiceCase {
    const char* scenario;
    std::vector<int> receiveRestarts;  // per exchange of: poll, poll, poll, abort, poll
};

TEST(UnitFaultsOnTheWire, FaultStrikesOnlyTheExchangeItChooses)
{
    // "0000/2" counts arrivals of that word, "exchange 3" counts exchanges of any word. A count
    // such as "corrupt 2" is used up by repeated readings within the chosen exchange, so it gives
    // two restarts in the first poll and none later. Even after the station gives up on the third
    // poll, the abort that follows needs no second reading.
    const ChoiceCase cases[] = {
        {"fault corrupt on 0000/2 status 1", {0, 1, 0, 0, 0}},
        {"fault corrupt 2 on 0000 status 2", {2, 0, 0, 0, 0}},  // strikes the reading again
        {"fault corrupt on 0900 status 5", {0, 0, 0, 1, 0}},
        {"fault corrupt exchange 3 status 1", {0, 0, 1, 0, 0}},
        {"fault endmark 2 status-mark 2", {2, 0, 0, 0, 0}},
        {"fault corrupt always on 0000/3 status 2", {0, 0, 11, 0, 0}},  // the station gives up
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        UnitBench b(c.scenario);
        std::vector<int> restarts;
        for (std::uint16_t word : {0x0000, 0x0000, 0x0000, 0x0900, 0x0000}) {
            // The counter is never reset by Exchange, which also checks it against its limit. Left
            // running, it would report sums, and after the eleven restarts of the last case a
            // single further failure would end an exchange.
            b.wire.receiveRestarts = 0;
            b.wire.Exchange(word);
            restarts.push_back(b.wire.receiveRestarts);
        }
        EXPECT_EQ(restarts, c.receiveRestarts);
    }
}

TEST(UnitFaultsOnTheWire, SilenceChosenByExchangeBeginsThereAndLastsItsCount)
{
    // The 75 silent replies are exactly what the station spends on one symbol, so the first
    // attempt of the second exchange fails and the next finds the silence over. The abort before
    // it passes untouched.
    UnitBench b("fault silent 75 exchange 2 command 1");
    ASSERT_EQ(b.wire.Exchange(0x0900), 0x20FA);
    EXPECT_EQ(b.wire.sendRestarts, 0);
    ASSERT_EQ(b.wire.Exchange(0x3D00), 0x403D);
    EXPECT_EQ(b.wire.sendRestarts, 1);
    EXPECT_EQ(b.unit.Count().invalidReplies, 75u);
}

TEST(UnitResync, PauseInTheMiddleOfTheCommandSendsTheUnitToItsStart)
{
    for (std::uint32_t pauseMs : {201u, 500u}) {
        SCOPED_TRACE(pauseMs);
        UnitBench b;
        // If the unit kept these four symbols, the next four would complete 0x093D instead of
        // beginning 0x3D00.
        b.wire.RelayAll({0x28, 0x28, 0xAA, 0x69});  // half of 0x0900, then the station starts over
        b.clock.Sleep(pauseMs);
        EXPECT_EQ(b.wire.Plain(0x3D00), 0x403D);
        EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x3D00}));
        EXPECT_EQ(b.unit.Count().gapResyncs, 1u);
    }
}

TEST(UnitResync, AfterASymbolTheStationCountsFailedTheUnitBeginsAgainWithoutWaitingForThePause)
{
    // A station that gives up there and sends its next command at once finds the unit
    // at the start of the phase.
    const std::pair<const char*, int> cases[] = {{"fault silent 71", 72}, {"fault silent 75", 75}};
    for (const auto& [scenario, relays] : cases) {
        SCOPED_TRACE(scenario);
        UnitBench b(scenario);
        // Round brackets on purpose: they make a run of 0x28 of the given length, while braces
        // would list two bytes.
        b.wire.RelayAll(Bytes(static_cast<std::size_t>(relays), 0x28));
        EXPECT_EQ(b.wire.Plain(0x3D00), 0x403D);
        EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x3D00}));
    }
}

TEST(UnitResync, PauseInTheMiddleOfTheStatusReadingReadsItAgain)
{
    UnitBench b;
    b.wire.RelayAll(CommandBytes(0x3D00));
    b.wire.RelayAll({0x28, 0x28, 0x28});
    b.clock.Sleep(500);
    // The reading begins at the first symbol again. A unit that carried on would answer with the
    // fourth, and the station would decode a shifted status.
    EXPECT_EQ(b.wire.RelayAll(kStatusRead), (Bytes {0x69, 0x28, 0x28, 0x28, 0x28, 0xEB, 0xEB, 0x69, 0xAA, 0xAA}));
    EXPECT_EQ(b.unit.Count().statusRestarts, 1u);
    EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x3D00}));
}

TEST(UnitResync, CommandSentAgainWhereTheUnitExpectsAStatusReadingIsRun)
{
    // The reply to the second end mark was lost on the way: the unit has run the word,
    // the station sends it again.
    UnitBench b;
    b.wire.RelayAll(CommandBytes(0x0900));
    b.clock.Sleep(500);
    // The first two symbols of 0x0900 are zeros and pass for a status reading; the third, 0xAA,
    // does not. The unit must then count all three as the start of a command, because the station
    // sends the rest without beginning again, as the restart count of 0 shows.
    EXPECT_EQ(b.wire.Exchange(0x0900), 0x20FA);
    EXPECT_EQ(b.wire.sendRestarts, 0);
    EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x0900, 0x0900}));
    EXPECT_EQ(b.unit.Count().byteResyncs, 1u);
    EXPECT_EQ(b.wire.Exchange(0x3D00), 0x403D);
}

TEST(UnitResync, PollOutOfStepStillReadsTheRightStatus)
{
    // A poll looks like a status reading byte for byte, so the unit cannot tell them
    // apart; because it shows its status in both phases, the station reads it right.
    UnitBench b;
    b.wire.RelayAll(CommandBytes(0x3D00));  // the station missed that this went through
    // Each poll is taken one phase late: its command bytes are read as a status reading, and its
    // reading as the command 0x0000. The unit thus ends each poll still out of step, yet shows
    // 0x403D throughout.
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(b.wire.Exchange(0x0000), 0x403D);
    EXPECT_EQ(b.wire.Exchange(0x0900), 0x20FA);  // a real command brings them back in step
    EXPECT_EQ(b.wire.Exchange(0x0000), 0x20FA);
    EXPECT_EQ(b.wire.sendRestarts + b.wire.receiveRestarts, 0);
}

TEST(UnitResync, NewCommandWhereTheUnitExpectsEndMarksBeginsAgain)
{
    UnitBench b;
    b.wire.RelayAll(SymbolBytes(0x0900));  // the station gave up before the marks
    // The first byte, 0x28, is no end mark. It must both drop the unfinished 0x0900 and count as
    // the first symbol of the new word, since Plain sends each byte just once.
    EXPECT_EQ(b.wire.Plain(0x3D00), 0x403D);
    EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x3D00}));
    EXPECT_EQ(b.unit.Count().commandRestarts, 1u);
}

TEST(UnitResync, NewCommandWhereTheUnitExpectsStatusMarksBeginsANewExchange)
{
    UnitBench b;
    b.wire.RelayAll(CommandBytes(0x4100));
    b.wire.RelayAll({0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28, 0x28});  // marks never sent
    // The status symbols were all read, but the word 0x4100 has already run, so it stays in the
    // log, unlike a command cut off before its marks.
    EXPECT_EQ(b.wire.Plain(0x0900), 0x20FA);
    EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x4100, 0x0900}));
}

TEST(UnitResync, BytesThatAreNoSymbolAreAnsweredInvalidAndChangeNothing)
{
    UnitBench b;
    // The first two symbols of 0x3D00. The rest follows after the two stray bytes, so the word
    // comes out right only if these neither take a place nor send the unit back to the start.
    b.wire.RelayAll({0x28, 0xEB});
    EXPECT_EQ(b.wire.Relay(0x00), 0xFF);
    EXPECT_EQ(b.wire.Relay(0x2A), 0xFF);  // corrupted
    b.wire.RelayAll({0xEB, 0x69, 0x28, 0x28, 0x28, 0x28, kMark, kMark});
    EXPECT_EQ(WordsRun(b.unit), (std::vector<std::uint16_t> {0x3D00}));
    EXPECT_EQ(b.unit.Count().strayBytes, 2u);
}

}  // namespace
