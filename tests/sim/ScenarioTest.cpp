// The scenario text: what each kind of line gives, the exact message for each kind of
// bad line, files, and that no input makes the parser do anything but parse or refuse.
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "sim/scenario/Scenario.h"
#include "sim/unit/UnitVocabulary.h"
#include "tests/support/StationErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using Kind = OperatorAnswer::Kind;

// Builds the rule expected from a one-line text, which is why the line is fixed at 1. Occurrence 0
// is what a line without "/n" gives; "3D00/2" gives 2. The properties stay at the type's defaults,
// so a case states just what its text sets.
UnitCommandRule Command(std::uint16_t word, int occurrence)
{
    UnitCommandRule r;
    r.word = word;
    r.occurrence = occurrence;
    r.line = 1;
    return r;
}

// The counterpart of Command for fault lines. The kind and the count are passed each time because
// the count a line leaves out depends on the kind; byte, word, exchange and place stay at their
// defaults until a case changes them.
UnitFaultRule Fault(UnitFaultKind kind, int count)
{
    UnitFaultRule f;
    f.kind = kind;
    f.count = count;
    f.line = 1;
    return f;
}

// A scenario line and the complete rule it must give. The comparison is of rule against rule, not
// property by property.
struct CommandCase {
    const char* text;
    UnitCommandRule rule;
};

// The command word is read as hex with or without "0x" and in either case, while a result byte is
// decimal unless it carries "0x": "251" and "0xFB" both give 0xFB.
TEST(ScenarioUnitLines, EachGoodLineGivesItsRule)
{
    // Takes the rule by value, lets the lambda change that copy and returns it, so each row builds
    // its expectation inside the initializer and shares nothing with the others. The change is a
    // generic parameter because each lambda has a type of its own.
    auto with = [](UnitCommandRule r, auto change) {
        change(r);
        return r;
    };
    // Times come out in milliseconds whatever the unit: "2.5 S" is 2500, "1 min" is 60000 and
    // "0.001s" is 1. "never" becomes kUnitNeverEnds instead of a number. Several rows stand on a
    // limit that the bad-line table crosses: 86400 s is one day, and 86401 s is refused there; the
    // occurrence 1000000 is the highest taken. A time of 0 is a given value, not a missing one.
    // Short words are filled up, so "0/3" is the third 0000.
    const CommandCase cases[] = {
        {"unit 3D00 result 0xFB", with(Command(0x3D00, 0), [](auto& r) { r.result = 0xFB; })},
        {"unit 0x3d00 result 251 time 9s",
         with(Command(0x3D00, 0), [](auto& r) { r.result = 251; r.durationMs = 9000; })},
        {"unit 3D00/2 result 0xfb", with(Command(0x3D00, 2), [](auto& r) { r.result = 0xFB; })},
        {"UNIT 1500 Result 0x11 TIME 2.5 S", with(Command(0x1500, 0), [](auto& r) { r.result = 0x11; r.durationMs = 2500; })},
        {"unit 4100 time never", with(Command(0x4100, 0), [](auto& r) { r.durationMs = kUnitNeverEnds; })},
        {"unit 0900 reply 0000", with(Command(0x0900, 0), [](auto& r) { r.reply = 0x0000; })},
        {"unit 0/3 reply 0x2005", with(Command(0x0000, 3), [](auto& r) { r.reply = 0x2005; })},
        {"unit 3900 time 20s keep-flag", with(Command(0x3900, 0), [](auto& r) { r.durationMs = 20000; r.keepPowerFlag = true; })},
        {"  unit\t3D00\ttime 750ms   # the short one", with(Command(0x3D00, 0), [](auto& r) { r.durationMs = 750; })},
        {"unit 3D00 time 1 min", with(Command(0x3D00, 0), [](auto& r) { r.durationMs = 60000; })},
        {"unit 3D00 time 0.001s", with(Command(0x3D00, 0), [](auto& r) { r.durationMs = 1; })},
        {"unit 3D00 time 86400 s", with(Command(0x3D00, 0), [](auto& r) { r.durationMs = 86'400'000; })},
        {"unit 3D00/1000000 time 0", with(Command(0x3D00, 1'000'000), [](auto& r) { r.durationMs = 0; })},
    };
    // One loop body serves the whole table, so a failure's line number does not tell which row
    // broke; the trace adds the text of the row.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Scenario s = ParseScenario(c.text);
        // Has to be an ASSERT: the next line indexes the first element, which would be undefined
        // behaviour on an empty vector. A failure here leaves the test, and the rows after it are
        // not tried.
        ASSERT_EQ(s.unit.commands.size(), 1u);
        EXPECT_EQ(s.unit.commands[0], c.rule);
    }
}

// As CommandCase, for a "fault" line.
struct FaultCase {
    const char* text;
    UnitFaultRule rule;
};

// A count left out means forever for "silent" but once for "corrupt" and "endmark"; "always" asks
// for forever explicitly. A number directly after the kind is the count, while the numbers after
// "exchange", "command" or "status-mark" belong to those words.
TEST(ScenarioFaultLines, EachGoodLineGivesItsRule)
{
    // The same copy-and-change helper as in the command test, for fault rules.
    auto with = [](UnitFaultRule f, auto change) {
        change(f);
        return f;
    };
    // The properties may follow the kind in different orders: one row gives "as", "on" and then
    // the place, another the place first. Changing the parser to a fixed order would break these
    // rows.
    const FaultCase cases[] = {
        {"fault silent", Fault(UnitFaultKind::Silent, kUnitFaultForever)},
        {"fault silent 71", Fault(UnitFaultKind::Silent, 71)},
        {"fault silent 71 as 0x00 exchange 2 command 1", with(Fault(UnitFaultKind::Silent, 71), [](auto& f) {
             // 0x00 is allowed for "silent" because it is not a symbol: a symbol has 1010 in bits
             // 5..2, and here those bits are 0000. The bad-line table shows the opposite case,
             // 0x28, being refused.
             f.byte = 0x00;
             f.exchange = 2;
             f.place = UnitPlaceKind::CommandSymbol;
             f.index = 1;
         })},
        {"fault corrupt", Fault(UnitFaultKind::Corrupt, 1)},
        {"fault corrupt status 3", with(Fault(UnitFaultKind::Corrupt, 1), [](auto& f) {
             f.place = UnitPlaceKind::StatusSymbol;
             f.index = 3;
         })},
        {"fault corrupt always as 0x2A on 3D00/2 status 1", with(Fault(UnitFaultKind::Corrupt, kUnitFaultForever), [](auto& f) {
             // 0x2A is 00 1010 10 in binary: the 1010 marker is there, but bits 7..6 (00) differ
             // from bits 1..0 (10). That is the damaged symbol "corrupt" asks for. 0x28, 00 1010
             // 00, has equal pairs, is a good symbol and is refused.
             f.byte = 0x2A;
             f.word = 0x3D00;
             // Comes from the "/2" of "on 3D00/2", the same notation as after "unit".
             f.occurrence = 2;
             f.place = UnitPlaceKind::StatusSymbol;
             f.index = 1;
         })},
        {"fault endmark command-mark 2", with(Fault(UnitFaultKind::WrongEndMark, 1), [](auto& f) {
             f.place = UnitPlaceKind::CommandMark;
             f.index = 2;
         })},
        {"fault endmark 3 status-mark 1 as 0x69 on 0000", with(Fault(UnitFaultKind::WrongEndMark, 3), [](auto& f) {
             // An end mark fault takes a byte that differs from 0xAA, the right mark. 0x69 does,
             // so it passes, although it has the form of a good symbol (01 1010 01); the symbol
             // checks of "silent" and "corrupt" do not apply here.
             f.byte = 0x69;
             f.word = 0x0000;
             f.place = UnitPlaceKind::StatusMark;
             f.index = 1;
         })},
        {"fault silent on 1234", with(Fault(UnitFaultKind::Silent, kUnitFaultForever), [](auto& f) { f.word = 0x1234; })},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Scenario s = ParseScenario(c.text);
        ASSERT_EQ(s.unit.faults.size(), 1u);
        EXPECT_EQ(s.unit.faults[0], c.rule);
    }
}

// One or more "operator" lines, the dialog queue they must land in and what that queue must then
// hold.
struct OperatorCase {
    const char* text;
    // A pointer to member, so that one loop can check whichever of the dialogs' queues a row
    // names.
    OperatorQueue OperatorScript::*queue;
    std::deque<OperatorAnswer> answers;
    // The standing answer given by "otherwise". It is kept apart from the queued answers, and is
    // empty when no line sets it.
    std::optional<OperatorAnswer> otherwise;
};

// Lines for the same dialog add up in the order they are written, unlike a repeated "otherwise",
// which the bad-line table shows refused. An answer without "after" has a delay of 0 ms; "after
// 1.5 s" gives 1500.
TEST(ScenarioOperatorLines, AnswersGoToTheirDialogsQueueInOrder)
{
    const OperatorCase cases[] = {
        {"operator progress cancel after 3s", &OperatorScript::progress, {{Kind::Cancel, 3000}}, {}},
        {"operator progress ok\noperator progress close after 1.5 s\noperator progress wait",
         &OperatorScript::progress,
         {{Kind::Ok, 0}, {Kind::Close, 1500}, {Kind::Wait, 0}},
         {}},
        {"operator progress otherwise cancel after 60s", &OperatorScript::progress, {}, OperatorAnswer {Kind::Cancel, 60000}},
        {"operator instruction cancel\noperator instruction ok", &OperatorScript::instruction,
         {{Kind::Cancel, 0}, {Kind::Ok, 0}}, {}},
        {"operator instruction close", &OperatorScript::instruction, {{Kind::Close, 0}}, {}},
        {"operator message no\noperator message yes after 2s\noperator message otherwise cancel",
         &OperatorScript::message,
         {{Kind::No, 0}, {Kind::Yes, 2000}},
         OperatorAnswer {Kind::Cancel, 0}},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const Scenario s = ParseScenario(c.text);
        // Member access binds tighter than ".*", so this reads as (s.operatorScript).*(c.queue)
        // and needs no parentheses.
        const OperatorQueue& q = s.operatorScript.*c.queue;
        EXPECT_EQ(q.answers, c.answers);
        EXPECT_EQ(q.otherwise, c.otherwise);
        // Each comparison is a bool that counts as 0 or 1, so the sum is the number of dialogs
        // with queued answers. It may be 0 as well as 1: the row with nothing but "otherwise"
        // queues no answer, so demanding exactly 1 would fail there.
        const int filled = !s.operatorScript.progress.answers.empty() + !s.operatorScript.instruction.answers.empty() +
                           !s.operatorScript.message.answers.empty();
        EXPECT_LE(filled, 1);  // nothing leaks into another dialog's queue
    }
}

// A script without statements has to leave the defaults alone, since a station started with an
// empty text is the healthy one.
TEST(ScenarioText, NothingButBlanksAndCommentsIsTheHealthyStation)
{
    for (const char* text : {"", "\n\n", "# a healthy unit\n   \n\t# and a patient operator\r\n", "\xEF\xBB\xBF"}) {
        const Scenario s = ParseScenario(text);
        EXPECT_TRUE(s.unit.commands.empty());
        EXPECT_TRUE(s.unit.faults.empty());
        EXPECT_TRUE(s.operatorScript.progress.answers.empty());
        EXPECT_FALSE(s.operatorScript.progress.otherwise);
        EXPECT_TRUE(s.operatorScript.instruction.answers.empty());
        EXPECT_TRUE(s.operatorScript.message.answers.empty());
        EXPECT_EQ(s.programmer, ProgrammerScript::Simulated);
    }
}

// A file as an editor on Windows may save it: a byte order mark, CR LF line ends, a comment and a
// blank line among the statements.
TEST(ScenarioText, WholeScenarioKeepsLinesAndOrder)
{
    const Scenario s = ParseScenario("\xEF\xBB\xBF# keyboard fails the second time\r\n"
                                     "unit 3D00/2 result 0xFB\r\n"
                                     "\r\n"
                                     "fault corrupt on 0000/5 status 2\r\n"
                                     "operator progress wait\r\n"
                                     "operator progress cancel after 3 s\r\n"
                                     "programmer real\r\n");
    ASSERT_EQ(s.unit.commands.size(), 1u);
    EXPECT_EQ(s.unit.commands[0].line, 2);
    ASSERT_EQ(s.unit.faults.size(), 1u);
    EXPECT_EQ(s.unit.faults[0].line, 4);
    // "wait" was written first and must stay first: the answers are kept in file order, not sorted
    // by kind or delay.
    EXPECT_EQ(s.operatorScript.progress.answers,
              (std::deque<OperatorAnswer> {{Kind::Wait, 0}, {Kind::Cancel, 3000}}));
    EXPECT_EQ(s.programmer, ProgrammerScript::Real);
    EXPECT_EQ(ParseScenario("programmer simulated").programmer, ProgrammerScript::Simulated);
    EXPECT_EQ(ParseScenario("programmer silent").programmer, ProgrammerScript::Silent);
    EXPECT_EQ(ParseScenario("Programmer ABSENT").programmer, ProgrammerScript::Absent);
}

// The expected scripts are compared whole, so a line that also changed another part of the chip
// would fail.
TEST(ScenarioText, ChipLinesSetTheEepromTheLockAndTheStuckCells)
{
    // An empty text must equal a default-made ChipScript. The rows below spell out what that
    // means: a settings block, a lock that survives 0 erasures and no stuck cells.
    EXPECT_EQ(ParseScenario("").chip, ChipScript{});
    using enum ChipScript::Eeprom;
    // The members of the expected script are, in order, the EEPROM's content, the erasures the
    // lock survives, the stuck flash cells and the stuck EEPROM cells. Decimal 174 is 0x00AE, so
    // both notations name the same cell. "eeprom stuck" may stand beside "eeprom erased", as it
    // does not count as a second statement of the content. The last row uses 0x0100 in both
    // memories: repeats are refused within one memory, not across the two. Cells keep the order
    // written, as 0x3FFF before 0 shows.
    const struct {
        const char* text;
        ChipScript chip;
    } cases[] = {
        {"eeprom erased", {Erased, 0, {}, {}}},
        {"EEPROM bad-checksum", {BadChecksum, 0, {}, {}}},
        {"eeprom settings\nlock survives 1", {Settings, 1, {}, {}}},
        // Addresses in hex or decimal, up to the last byte of each memory; cells add up.
        {"flash stuck 0x0100", {Settings, 0, {0x0100}, {}}},
        {"FLASH Stuck 0x3fff\nflash stuck 0", {Settings, 0, {0x3FFF, 0}, {}}},
        {"eeprom stuck 174\neeprom erased\neeprom stuck 0x1FF", {Erased, 0, {}, {0x00AE, 0x01FF}}},
        {"eeprom stuck 0x0100\nflash stuck 0x0100", {Settings, 0, {0x0100}, {0x0100}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseScenario(c.text).chip, c.chip) << c.text;
}

// The text is a std::string because one bad line holds a NUL byte in its middle, where a C string
// would end. The file test further down uses the same type with a path in place of the text.
struct BadCase {
    std::string text;
    std::string message;
};

TEST(ScenarioText, ReceiverLinesFillTheReceiverScript)
{
    // The values a receiver has when the scenario does not mention it. The 3 messages are a
    // default that "receiver messages 5" replaces below.
    const ReceiverScript healthy = ParseScenario("").receiver;
    EXPECT_FALSE(healthy.absent);
    EXPECT_TRUE(healthy.serialNumbers.empty());
    EXPECT_EQ(healthy.messages, 3);

    // One text with many kinds of receiver lines, to show that they fill one script side by side.
    // "error", "faulty" and "event" may be repeated with different values and build lists in the
    // order written; the capitals in the last line must not matter.
    const ReceiverScript r = ParseScenario("receiver serial 11 configured 12\n"
                                           "receiver stale 2\n"
                                           "receiver probe-reply 0x04\n"
                                           "receiver error start/2 5\n"
                                           "receiver error 0x69 9\n"
                                           "receiver messages 5\n"
                                           "receiver faulty 12 message 2 series 1\n"
                                           "receiver faulty 14\n"
                                           "receiver attenuation lost\n"
                                           "receiver event 0x40 after 15s\n"
                                           "receiver event 23 series 2\n"
                                           "receiver busy 3s\n"
                                           "receiver line-busy never\n"
                                           "RECEIVER silent\n")
                                 .receiver;
    // "configured" holds a place in the list without a number, so "11 configured 12" gives three
    // entries with an empty one in the middle. Dropping it would move 12 to the second place.
    EXPECT_EQ(r.serialNumbers, (std::vector<std::optional<std::uint32_t>>{11, std::nullopt, 12}));
    EXPECT_EQ(r.stalePackets, 2);
    EXPECT_EQ(r.probeReply, 0x04);
    // Each entry is the command byte, the reply and the occurrence. "start/2 5" gives {0x25, 5,
    // 2}, the name standing for the byte 0x25; "0x69 9" has no "/n", so its occurrence is 0.
    EXPECT_EQ(r.errorReplies, (std::vector<ReceiverScript::ErrorReply>{{0x25, 5, 2}, {0x69, 9, 0}}));
    EXPECT_EQ(r.messages, 5);
    // The number after "faulty" comes first, then the message and the series. A part not given is
    // 0, which cannot be mistaken for a written one as far as the series goes: "series 0" is
    // refused.
    EXPECT_EQ(r.faultyMessages, (std::vector<ReceiverScript::FaultyMessage>{{12, 2, 1}, {14, 0, 0}}));
    EXPECT_TRUE(r.attenuatedLost);
    // The members are the event's byte, the series and the delay in milliseconds. "0x40 after 15s"
    // leaves the series 0, and "23 series 2" leaves the delay 0; 23 has no "0x" and is decimal.
    EXPECT_EQ(r.events, (std::vector<ReceiverScript::Event>{{0x40, 0, 15'000}, {23, 2, 0}}));
    EXPECT_EQ(r.busyAfterSeriesMs, 3'000);
    // "never" is stored as a special value, while an ordinary time such as the 3s of "busy" is
    // stored as 3000.
    EXPECT_EQ(r.lineHeldMs, kReceiverForever);
    EXPECT_TRUE(r.silent);
    EXPECT_TRUE(ParseScenario("receiver absent").receiver.absent);
    // "attenuation" takes either "lost", checked above as a flag, or a number, which goes to a
    // separate member.
    EXPECT_EQ(ParseScenario("receiver attenuation 14").receiver.attenuatedStatus, 14);
}

// The messages are compared to the last character, so a change of wording in the parser, or a new
// word in one of its lists, has to be made here too.
TEST(ScenarioText, EachBadLineIsRefusedWithItsMessage)
{
    // The start shared by the messages; each row goes on with the line number. That is the line
    // refused, with blank and comment lines counted: two empty lines before a bad "unit" give 3.
    // For a repeated statement it is the later line, and the message then cites the earlier one.
    const std::string p = "Ошибка в сценарии, строка ";
    // Where a word is present but wrong it is quoted after "а не"; where it is missing the message
    // ends before that. A time must have the right form before its size is judged: "86401 s" is
    // told of the one-day limit, but "99999999999s" gets the message on form. Repeats are found by
    // value, so "3D00" and "3d00" clash, as do 0xAE and 174. A long quoted word is cut to 40
    // characters and "...", and a control byte shows as "?".
    const BadCase cases[] = {
        {"foo", p + "1: неизвестное слово \"foo\"; строка начинается с unit, fault, operator, programmer, eeprom, flash, lock, stand, network, receiver, calendar или station"},
        {"\n\nunit 3D0X result 1",
         p + "3: после \"unit\" ожидается командное слово, например 3D00 или 3D00/2, а не \"3D0X\""},
        {"unit", p + "1: после \"unit\" ожидается командное слово, например 3D00 или 3D00/2"},
        {"unit 12345 result 1", p + "1: после \"unit\" ожидается командное слово, например 3D00 или 3D00/2, а не \"12345\""},
        {"unit 3D01 result 1", p + "1: команды 3D01 нет в словаре блока"},
        {"unit 3D00/0 result 1", p + "1: в \"3D00/0\" после \"/\" ожидается номер повторения команды от 1 до 1000000"},
        {"unit 3D00/ result 1", p + "1: в \"3D00/\" после \"/\" ожидается номер повторения команды от 1 до 1000000"},
        {"unit 3D00", p + "1: для команды 3D00 не указано ни одного свойства: result, time, reply или keep-flag"},
        {"unit 3D00 result 256",
         p + "1: после \"result\" ожидается байт: число от 0 до 255 или от 0x00 до 0xFF, а не \"256\""},
        {"unit 3D00 result 0x100",
         p + "1: после \"result\" ожидается байт: число от 0 до 255 или от 0x00 до 0xFF, а не \"0x100\""},
        {"unit 3D00 result -1", p + "1: после \"result\" ожидается байт: число от 0 до 255 или от 0x00 до 0xFF, а не \"-1\""},
        {"unit 3D00 result", p + "1: после \"result\" ожидается байт: число от 0 до 255 или от 0x00 до 0xFF"},
        {"unit 3D00 time 9",
         p + "1: после \"time\" ожидается время, например 9 s, 2.5 s или 750 ms, или never, а не \"9\""},
        {"unit 3D00 time 1.5ms",
         p + "1: после \"time\" ожидается время, например 9 s, 2.5 s или 750 ms, или never, а не \"1.5ms\""},
        {"unit 3D00 time 2.s",
         p + "1: после \"time\" ожидается время, например 9 s, 2.5 s или 750 ms, или never, а не \"2.s\""},
        {"unit 3D00 time 1.2345 s",
         p + "1: после \"time\" ожидается время, например 9 s, 2.5 s или 750 ms, или never, а не \"1.2345 s\""},
        {"unit 3D00 time 86401 s", p + "1: после \"time\" ожидается время не больше суток, а не \"86401 s\""},
        {"unit 3D00 time 99999999999s",
         p + "1: после \"time\" ожидается время, например 9 s, 2.5 s или 750 ms, или never, а не \"99999999999s\""},
        {"unit 3D00 result 1 result 2", p + "1: свойство \"result\" указано дважды"},
        {"unit 3D00 colour red",
         p + "1: неизвестное свойство \"colour\" команды 3D00; ожидается result, time, reply или keep-flag"},
        {"unit 3D00 reply 4009 result 1",
         p + "1: \"reply\" нельзя сочетать с другими свойствами: отвечая им, блок ничего не выполняет"},
        {"unit 0900 result 1", p + "1: для команды 0900 подходит только \"reply\""},
        {"unit 0000 time 1s", p + "1: для команды 0000 подходит только \"reply\""},
        {"unit 3D00 keep-flag", p + "1: \"keep-flag\" бывает только у команды 3900"},
        {"unit 3D00 result 1\nunit 3d00 time 2s", p + "2: команда 3D00 уже описана в строке 1"},
        {"unit 3D00/2 result 1\n#\nunit 3D00/2 result 2", p + "3: команда 3D00/2 уже описана в строке 1"},
        {"fault", p + "1: после \"fault\" ожидается вид сбоя: silent, corrupt или endmark"},
        {"fault noisy", p + "1: неизвестный вид сбоя \"noisy\"; ожидается silent, corrupt или endmark"},
        {"fault silent 0", p + "1: после \"silent\" ожидается число повторений от 1 до 1000000, а не \"0\""},
        {"fault corrupt 1000001", p + "1: после \"corrupt\" ожидается число повторений от 1 до 1000000, а не \"1000001\""},
        {"fault silent as 0x28", p + "1: \"silent\" отвечает байтом, который не является символом, а 0x28 - символ"},
        {"fault corrupt as 0x28 status 1",
         p + "1: \"corrupt\" отвечает искажённым символом (маркер 1010, биты 7..6 не равны битам 1..0), а 0x28 не такой"},
        {"fault endmark as 0xAA", p + "1: \"endmark\" отвечает на метку байтом, отличным от 0xAA"},
        {"fault corrupt command-mark 1", p + "1: \"corrupt\" искажает символы: ожидается место command или status"},
        {"fault endmark status 1", p + "1: \"endmark\" бывает только на метках: ожидается место command-mark или status-mark"},
        {"fault corrupt status 9", p + "1: после \"status\" ожидается номер символа от 1 до 8, а не \"9\""},
        {"fault corrupt command", p + "1: после \"command\" ожидается номер символа от 1 до 8"},
        {"fault endmark status-mark 3", p + "1: после \"status-mark\" ожидается номер метки от 1 до 2, а не \"3\""},
        {"fault corrupt on 3D00 command 1",
         p + "1: блок узнаёт команду только после её восьмого символа, поэтому \"on\" нельзя сочетать с \"command\""},
        {"fault corrupt on 3D00 exchange 2", p + "1: \"on\" и \"exchange\" нельзя указывать вместе"},
        {"fault corrupt status 1 command 2", p + "1: место сбоя указано дважды"},
        {"fault corrupt as 0x2A as 0x2A", p + "1: свойство \"as\" указано дважды"},
        {"fault corrupt exchange 0", p + "1: после \"exchange\" ожидается номер обмена от 1 до 1000000, а не \"0\""},
        {"fault corrupt loudly",
         p + "1: неизвестное свойство сбоя \"loudly\"; ожидается as, on, exchange, command, status, command-mark или status-mark"},
        {"operator", p + "1: после \"operator\" ожидается диалог: progress, instruction, message, unit-number или settings"},
        {"operator window ok",
         p + "1: после \"operator\" ожидается диалог: progress, instruction, message, unit-number или settings, а не \"window\""},
        {"operator progress yes", p + "1: после \"progress\" ожидается ответ wait, ok, cancel или close, а не \"yes\""},
        {"operator message close", p + "1: после \"message\" ожидается ответ ok, cancel, yes или no, а не \"close\""},
        {"operator instruction", p + "1: после \"instruction\" ожидается ответ ok, cancel или close"},
        {"operator instruction otherwise wait",
         p + "1: после \"otherwise\" ожидается ответ ok, cancel или close, а не \"wait\""},
        {"operator progress wait after 3s", p + "1: \"wait\" не сочетается с \"after\": оператор ничего не нажимает"},
        {"operator progress ok after never",
         p + "1: после \"after\" ожидается время, например 9 s, 2.5 s или 750 ms, а не \"never\""},
        {"operator progress ok after 3", p + "1: после \"after\" ожидается время, например 9 s, 2.5 s или 750 ms, а не \"3\""},
        {"operator progress ok now", p + "1: лишнее слово \"now\" в конце строки"},
        {"operator progress otherwise ok\noperator progress otherwise cancel",
         p + "2: ответ otherwise для диалога progress уже задан в строке 1"},
        {"programmer", p + "1: после \"programmer\" ожидается real, simulated, silent или absent"},
        {"programmer fake", p + "1: после \"programmer\" ожидается real, simulated, silent или absent, а не \"fake\""},
        {"programmer silent\nprogrammer absent", p + "2: programmer уже указан в строке 1"},
        {"programmer real please", p + "1: лишнее слово \"please\" в конце строки"},
        {"programmer real\nprogrammer real", p + "2: programmer уже указан в строке 1"},
        {"eeprom", p + "1: после \"eeprom\" ожидается settings, erased, bad-checksum или stuck"},
        {"eeprom wiped", p + "1: после \"eeprom\" ожидается settings, erased, bad-checksum или stuck, а не \"wiped\""},
        {"eeprom erased\neeprom settings", p + "2: eeprom уже указан в строке 1"},
        {"eeprom stuck", p + "1: после \"stuck\" ожидается адрес ячейки EEPROM от 0x0000 до 0x01FF"},
        {"eeprom stuck 0x200", p + "1: после \"stuck\" ожидается адрес ячейки EEPROM от 0x0000 до 0x01FF, а не \"0x200\""},
        {"eeprom stuck 512", p + "1: после \"stuck\" ожидается адрес ячейки EEPROM от 0x0000 до 0x01FF, а не \"512\""},
        {"eeprom stuck 0xAE\neeprom stuck 174",
         p + "2: ячейка EEPROM 0x00AE уже указана в строке 1"},
        {"eeprom stuck 0xAE settings", p + "1: лишнее слово \"settings\" в конце строки"},
        {"flash", p + "1: после \"flash\" ожидается stuck и адрес ячейки"},
        {"flash bad 0x0100", p + "1: после \"flash\" ожидается stuck и адрес ячейки"},
        {"flash stuck 0x4000",
         p + "1: после \"stuck\" ожидается адрес ячейки флэш-памяти от 0x0000 до 0x3FFF, а не \"0x4000\""},
        {"flash stuck -1", p + "1: после \"stuck\" ожидается адрес ячейки флэш-памяти от 0x0000 до 0x3FFF, а не \"-1\""},
        {"flash stuck 0x", p + "1: после \"stuck\" ожидается адрес ячейки флэш-памяти от 0x0000 до 0x3FFF, а не \"0x\""},
        {"flash stuck 0x0100\n\nflash stuck 256", p + "3: ячейка флэш-памяти 0x0100 уже указана в строке 1"},
        {"lock", p + "1: после \"lock\" ожидается survives и число стираний"},
        {"lock survives 101", p + "1: после \"survives\" ожидается число стираний от 0 до 100, а не \"101\""},
        {"lock survives 1\nlock survives 2", p + "2: lock уже указан в строке 1"},
        {"Receiver serial 12 x", p + "1: после \"serial\" ожидается серийный номер от 0 до 999999999, а не \"x\""},
        {"receiver", p + "1: после receiver ожидается absent, silent, serial, stale, probe-reply, error, unsent, late, release-reply, messages, faulty, attenuation, event, busy или line-busy"},
        {"receiver error wipe 9", p + "1: после \"error\" ожидается байт: число от 0 до 255 или от 0x00 до 0xFF, а не \"wipe\""},
        {"receiver faulty 12 series 0", p + "1: после \"series\" ожидается номер серии от 1 до 1000000, а не \"0\""},
        {"receiver busy forever", p + "1: после \"busy\" ожидается время, например 9 s, 2.5 s или 750 ms, или never, а не \"forever\""},
        {"receiver absent\nreceiver absent", p + "2: \"receiver absent\" уже сказано в строке 1"},
        {"network lose 3", p + "1: после \"lose\" ожидается every, share или after, а не \"3\""},
        {std::string(100, 'x'), p + "1: неизвестное слово \"" + std::string(40, 'x') +
                                    "...\"; строка начинается с unit, fault, operator, programmer, eeprom, flash, lock, stand, network, receiver, calendar или station"},
        {"\x01zz", p + "1: неизвестное слово \"?zz\"; строка начинается с unit, fault, operator, programmer, eeprom, flash, lock, stand, network, receiver, calendar или station"},
        {"\xD0", p + "1: неизвестное слово \"?\"; строка начинается с unit, fault, operator, programmer, eeprom, flash, lock, stand, network, receiver, calendar или station"},
        {"юнит 3D00", p + "1: неизвестное слово \"юнит\"; строка начинается с unit, fault, operator, programmer, eeprom, flash, lock, stand, network, receiver, calendar или station"},
        {std::string("unit\0 3D00", 10), p + "1: неизвестное слово \"unit?\"; строка начинается с unit, fault, operator, programmer, eeprom, flash, lock, stand, network, receiver, calendar или station"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        // ParseScenario is wrapped in a lambda so that it runs inside ErrorText, which hands back
        // the text of the error. Called directly, it would throw before there was anything to
        // compare.
        EXPECT_EQ(ErrorText([&] { ParseScenario(c.text); }), c.message);
    }
}

// A quoted word carries only well-formed UTF-8: each byte that does not begin a whole,
// shortest-form sequence of a Unicode scalar value shows as one '?', so the message stays
// readable text wherever it goes (log file, message box).
TEST(ScenarioText, QuotedWordsReplaceEveryMalformedUtf8Sequence)
{
    const std::string p = "Ошибка в сценарии, строка 1: неизвестное слово ";
    // The list of the words a line may begin with follows the quoted word; it grows with
    // the simulated devices and is checked elsewhere.
    const std::string tail = "; строка начинается с unit, ";
    const struct {
        const char* what;
        std::string word;
        // What must stand between the quotes: one "?" for each malformed byte, not one for each
        // sequence.
        std::string quoted;
    } cases[] = {
        {"two-byte letter", "\xD0\xB6", "ж"},
        {"three-byte sign", "\xE2\x82\xAC", "€"},
        {"four-byte sign", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"highest scalar value", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lone continuation byte", "\x80z", "?z"},
        {"overlong NUL", "\xC0\x80", "??"},
        {"overlong slash", "\xC1\xAF", "??"},
        {"overlong three-byte", "\xE0\x80\xAF", "???"},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", "????"},
        {"high surrogate", "\xED\xA0\x80", "???"},
        {"low surrogate", "\xED\xBF\xBF", "???"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"lead byte F5", "\xF5\x80\x80\x80", "????"},
        {"lead byte F7", "\xF7\xBF\xBF\xBF", "????"},
        {"lead byte F8", "\xF8\x88\x80\x80\x80", "?????"},
        {"lead byte FF", "\xFFz", "?z"},
        {"cut-off sequence", "\xE2\x82z", "??z"},
        {"sequence cut by the end", "a\xF0\x9F\x98", "a???"},
    };
    for (const auto& c : cases) {
        // The trace carries the row's label, since many of the words are not readable text.
        SCOPED_TRACE(c.what);
        const std::string error = ErrorText([&] { ParseScenario(c.word); });
        // Just the beginning is compared, up to "unit, ", so a new kind of line does not touch
        // this test. The whole message is printed on failure because the comparison itself yields
        // no more than true or false.
        EXPECT_TRUE(error.starts_with(p + "\"" + c.quoted + "\"" + tail)) << error;
    }
}

// Bad input of any shape is refused with the scenario's message, never anything worse.
TEST(ScenarioText, ArbitraryInputIsParsedOrRefusedWithALineNumber)
{
    // Words, numbers, separators and stray bytes of the scenario language. Strung together they
    // get past the first word far more often than random bytes would, and so reach the checks of
    // properties and values.
    const char* pieces[] = {"unit", "fault", "operator", "programmer", "3D00", "3D00/2", "0900", "0x", "result",
                            "time", "reply", "keep-flag", "silent", "corrupt", "endmark", "as", "on", "exchange",
                            "command", "status", "command-mark", "status-mark", "always", "progress", "message",
                            "instruction", "otherwise", "after", "ok", "wait", "never", "9", "s", "ms", "2.5s",
                            "0xFB", "255", "-1", "99999999999", "#", "/", "\n", "\r", "\t", " ", "\xD0", "\xFF", "."};
    // A fixed seed gives the same 5000 texts on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // A linear congruential generator; the unsigned product wraps at 2^32, which is well defined.
    // The upper 16 bits are returned, since the low bits of such a generator repeat after short
    // periods. Results run from 0 to 65535.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    int accepted = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        // From 0 to 11 pieces. With 0 the text is empty, which is a good scenario and counts as
        // accepted.
        const unsigned length = next() % 12;
        for (unsigned i = 0; i < length; ++i) {
            // About one piece in eight is a raw byte of any value, NUL and line ends included. It
            // is added without a space, so it can stick to the word that follows.
            if (next() % 8 == 0)
                text += static_cast<char>(next() % 256);
            else
                text += std::string(pieces[next() % std::size(pieces)]) + ' ';
        }
        // StationError is the one refusal allowed. An exception of another type is not caught here
        // and fails the test.
        try {
            ParseScenario(text);
            ++accepted;
        } catch (const StationError& e) {
            // With 0 as the start position rfind can match nowhere but at the beginning, so a
            // result of 0 means that the message starts with these words.
            EXPECT_EQ(std::string(e.what()).rfind("Ошибка в сценарии, строка ", 0), 0u) << e.what();
        }
    }
    EXPECT_GT(accepted, 0);  // the pieces do make good lines now and then
}

// Gives the tests below scenario files on disk, so that LoadScenarioFile goes through real opening
// and reading.
class ScenarioFile : public ::testing::Test {
protected:
    // Writes the text under the given name in the test folder and returns the path. A file left
    // there by an earlier run is overwritten. Binary mode keeps "\n" a single byte on Windows too,
    // so the file has exactly the bytes of the text.
    std::string Write(const std::string& name, const std::string& text)
    {
        // The name is joined on directly because TempDir() ends with a separator.
        const std::string path = ::testing::TempDir() + name;
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file, so the path returned can be read at once.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// One statement from each of the two lines is checked, so a loader that stopped after the first
// line would fail.
TEST_F(ScenarioFile, IsReadWhole)
{
    const std::string path = Write("scenario-good.txt", "unit 3D00 result 0xFB\noperator progress cancel after 3s\n");
    const Scenario s = LoadScenarioFile(path);
    ASSERT_EQ(s.unit.commands.size(), 1u);
    EXPECT_EQ(s.unit.commands[0].result, 0xFB);
    EXPECT_EQ(s.operatorScript.progress.answers.size(), 1u);
}

#ifndef _WIN32  // FIFOs and /dev are POSIX things
// Errors of opening and size name the path and the reason. An error in the content comes through
// as the parser words it, with a line number and no path.
TEST_F(ScenarioFile, ProblemsWithTheFileItselfAreNamed)
{
    const std::string NotARegularFile = "Указанный путь ведет к устройству или каналу, а не к файлу.";
    // The folder does not exist either, so opening fails with ENOENT whatever earlier runs left
    // behind.
    const std::string missing = ::testing::TempDir() + "no-such-dir/scenario.txt";
    // 1 << 20 is 1048576 bytes, and one more is the smallest size over the limit. The content is
    // one long comment, which would parse, so the refusal can come from nothing but the size.
    const std::string big = Write("scenario-big.txt", std::string((1 << 20) + 1, '#'));
    const std::string bad = Write("scenario-bad.txt", "# fine\nunit 3D00\n");
    // Removed first because mkfifo fails when the name is already taken, as it is after an earlier
    // run.
    const std::string fifo = ::testing::TempDir() + "scenario-fifo";
    ::unlink(fifo.c_str());
    // Without the FIFO its row would be answered with a missing-file message, so the test stops
    // here. Nothing opens it for writing, which is why a plain blocking open for reading would
    // wait without end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const BadCase cases[] = {
        {missing, "Не удалось открыть файл сценария \"" + missing + "\": " + SystemErrorText(ENOENT)},
        {::testing::TempDir(), "Не удалось открыть файл сценария \"" + ::testing::TempDir() + "\": " +
                                   SystemErrorText(EISDIR)},
        {big, "Не удалось открыть файл сценария \"" + big + "\": Размер файла превышает 1 МБ."},
        // A FIFO or a device is refused at once instead of hanging the start.
        {fifo, "Не удалось открыть файл сценария \"" + fifo + "\": " + NotARegularFile},
        {"/dev/zero", "Не удалось открыть файл сценария \"/dev/zero\": " + NotARegularFile},
        {bad, "Ошибка в сценарии, строка 2: для команды 3D00 не указано ни одного свойства: result, time, reply или keep-flag"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorText([&] { LoadScenarioFile(c.text); }), c.message);
    }
}
#endif

}  // namespace
