/*
 * Reads the statements of a simulation scenario, one line at a time, into scenario_. Read picks a
 * handler by the first keyword; the handler takes the rest of the line, checks it and only then
 * stores its rule or setting. Unit commands, faults and plain operator answers pile up in line
 * order, while programmer, eeprom, lock and each dialog's otherwise may be given once. The line
 * numbers that reveal repeats are members, so one object has to read the whole scenario. Code
 * after a Fail counts on it not returning: Operator, for one, dereferences `kind` right after such
 * a check.
 */
#include "ScenarioStatements.h"

#include "core/HexText.h"
#include "sim/UnitVocabulary.h"

#include <array>
#include <set>
#include <string>

namespace {

using Kind = OperatorAnswer::Kind;

// Upper bound for both a fault's repeat count and its exchange number.
constexpr int kMostTimes = 1'000'000;

// Marks an attribute as given; a second one on the same line is an error.
void Once(ScenarioLine& line, std::set<std::string>& seen, const std::string& keyword)
{
    // insert gives false in `second` when the keyword is already there. The caller makes a new set
    // for each line, so the same property on another line is fine.
    if (!seen.insert(keyword).second)
        line.Fail("свойство \"" + keyword + "\" указано дважды");
}

// The marker 1010 has to stand in bits 5..2: 0x3C masks those four bits and 0x28 is the marker in
// place. 0x29 & 0x3C gives 0x28 and passes, 0x00 gives 0 and does not. Bits 7..6 and 1..0 are not
// looked at.
bool IsValidSymbol(std::uint8_t byte)
{
    return (byte & 0x3C) == 0x28;
}

// The marker is intact but the top two bits differ from the bottom two. 0x29 has 00 against 01 and
// counts as corrupted; 0xAA has 10 at both ends and does not.
bool IsCorruptedSymbol(std::uint8_t byte)
{
    return IsValidSymbol(byte) && (byte >> 6) != (byte & 0x03);
}

// One dialog's keyword, its accepted answers, and those answers as an error message words them.
// `expected` is free text, so it has to change together with `answers`.
struct DialogAnswers {
    const char* name;
    const char* expected;
    std::array<std::pair<const char*, Kind>, 4> answers;  // unused places hold nullptr
};

// A row's position matters: Operator uses it to choose the queue and the otherwiseLines_ entry, so
// a moved or added row needs a matching change there.
const DialogAnswers kDialogs[] = {
    {"progress", "wait, ok, cancel или close",
     {{{"wait", Kind::Wait}, {"ok", Kind::Ok}, {"cancel", Kind::Cancel}, {"close", Kind::Close}}}},
    {"instruction", "ok, cancel или close",
     {{{"ok", Kind::Ok}, {"cancel", Kind::Cancel}, {"close", Kind::Close}, {nullptr, Kind::Ok}}}},
    {"message", "ok, cancel, yes или no",
     {{{"ok", Kind::Ok}, {"cancel", Kind::Cancel}, {"yes", Kind::Yes}, {"no", Kind::No}}}},
};

}  // namespace

void ScenarioStatements::Read(ScenarioLine& line)
{
    // A line with nothing left to read is accepted and adds nothing.
    if (line.AtEnd())
        return;
    const std::string keyword = line.PeekKeyword();
    if (line.Accept("unit"))
        Unit(line);
    else if (line.Accept("fault"))
        Fault(line);
    else if (line.Accept("operator"))
        Operator(line);
    else if (line.Accept("programmer"))
        Programmer(line);
    else if (line.Accept("eeprom"))
        Eeprom(line);
    else if (line.Accept("lock"))
        Lock(line);
    else if (keyword == "receiver" || keyword == "network" || keyword == "stand")
        line.Fail("слово \"" + keyword + "\" оставлено для следующих версий станции и пока не поддерживается");
    else
        line.Fail("неизвестное слово " + Quote(line.Take("", "")) +
                  "; строка начинается с unit, fault, operator, programmer, eeprom или lock");
}

void ScenarioStatements::Unit(ScenarioLine& line)
{
    UnitCommandRule rule;
    rule.line = line.Number();
    rule.word = line.TakeWordAndArrival("unit", rule.occurrence);
    std::string name = HexWord(rule.word);
    // The name used in messages: occurrence 2 of command 3900 becomes 3900/2, while occurrence 0
    // leaves the bare 3900.
    if (rule.occurrence != 0) {
        name += '/';
        name += std::to_string(rule.occurrence);
    }
    if (!IsUnitCommand(rule.word))
        line.Fail("команды " + HexWord(rule.word) + " нет в словаре блока");
    // The key is word and occurrence together, so 3900 and 3900/2 may both be described, each
    // once. emplace leaves an existing entry alone, so it->second is still the earlier line.
    const auto [it, added] = unitLines_.emplace(std::make_pair(rule.word, rule.occurrence), line.Number());
    if (!added)
        line.Fail("команда " + name + " уже описана в строке " + std::to_string(it->second));

    std::set<std::string> seen;
    // Properties may come in any order. The keyword is peeked before Accept consumes it, because
    // Once needs it afterwards.
    while (!line.AtEnd()) {
        const std::string keyword = line.PeekKeyword();
        if (line.Accept("result")) {
            Once(line, seen, keyword);
            rule.result = line.TakeByte("result");
        } else if (line.Accept("time")) {
            Once(line, seen, keyword);
            // An empty duration is stored as kUnitNeverEnds; Operator's `after` passes false
            // instead and needs a value.
            rule.durationMs = line.TakeDuration("time", true).value_or(kUnitNeverEnds);
        } else if (line.Accept("reply")) {
            Once(line, seen, keyword);
            rule.reply = line.TakeWord("reply");
        } else if (line.Accept("keep-flag")) {
            Once(line, seen, keyword);
            rule.keepPowerFlag = true;
        } else {
            line.Fail("неизвестное свойство " + Quote(line.Take("", "")) + " команды " + name +
                      "; ожидается result, time, reply или keep-flag");
        }
    }
    if (seen.empty())
        line.Fail("для команды " + name + " не указано ни одного свойства: result, time, reply или keep-flag");
    // `seen` holds "reply" itself, so a size above 1 means another property was given too.
    if (rule.reply && seen.size() > 1)
        line.Fail("\"reply\" нельзя сочетать с другими свойствами: отвечая им, блок ничего не выполняет");
    // Together with the check above, this leaves these two commands with "reply" as their sole
    // property.
    if ((rule.word == kUnitPoll || rule.word == kUnitAbort) && !rule.reply)
        line.Fail("для команды " + HexWord(rule.word) + " подходит только \"reply\"");
    if (rule.keepPowerFlag && rule.word != kUnitPowerTest)
        line.Fail("\"keep-flag\" бывает только у команды 3900");
    scenario_.unit.commands.push_back(rule);
}

// Reads the kind, an optional count, then properties in any order. Checks that tie properties
// together wait until the loop is over, since "on" may come before or after the place.
void ScenarioStatements::Fault(ScenarioLine& line)
{
    UnitFaultRule rule;
    rule.line = line.Number();
    const std::string kind = line.PeekKeyword();
    if (line.Accept("silent"))
        rule.kind = UnitFaultKind::Silent;
    else if (line.Accept("corrupt"))
        rule.kind = UnitFaultKind::Corrupt;
    else if (line.Accept("endmark"))
        rule.kind = UnitFaultKind::WrongEndMark;
    else
        line.Fail("неизвестный вид сбоя " + Quote(line.Take("fault", "вид сбоя: silent, corrupt или endmark")) +
                  "; ожидается silent, corrupt или endmark");

    // Without a count, silent lasts forever and the other kinds strike once.
    rule.count = rule.kind == UnitFaultKind::Silent ? kUnitFaultForever : 1;
    // Only a leading digit is read as a count; any other word but "always" is left for the
    // property loop. So "silent 3" gives 3, while "corrupt" followed directly by "on" keeps 1.
    const std::string next = line.PeekKeyword();
    if (line.Accept("always"))
        rule.count = kUnitFaultForever;
    else if (!next.empty() && next[0] >= '0' && next[0] <= '9')
        rule.count = line.TakeNumber(kind, 1, kMostTimes, "число повторений");

    std::set<std::string> seen;
    // The place keywords share this flag instead of `seen` because they exclude one another:
    // command with status-mark is as much a repeat as command twice.
    bool placed = false;
    while (!line.AtEnd()) {
        const std::string keyword = line.PeekKeyword();
        if (line.Accept("as")) {
            Once(line, seen, keyword);
            rule.byte = line.TakeByte("as");
        } else if (line.Accept("on")) {
            Once(line, seen, keyword);
            rule.word = line.TakeWordAndArrival("on", rule.occurrence);
        } else if (line.Accept("exchange")) {
            Once(line, seen, keyword);
            rule.exchange = line.TakeNumber("exchange", 1, kMostTimes, "номер обмена");
        } else if (keyword == "command" || keyword == "status" || keyword == "command-mark" ||
                   keyword == "status-mark") {
            if (placed)
                line.Fail("место сбоя указано дважды");
            placed = true;
            FaultPlace(line, keyword, rule);
        } else {
            line.Fail("неизвестное свойство сбоя " + Quote(line.Take("", "")) +
                      "; ожидается as, on, exchange, command, status, command-mark или status-mark");
        }
    }

    // An exchange of 0 stands for "not given", as the accepted numbers start at 1.
    if (rule.word && rule.exchange != 0)
        line.Fail("\"on\" и \"exchange\" нельзя указывать вместе");
    if (rule.word && rule.place == UnitPlaceKind::CommandSymbol)
        line.Fail("блок узнаёт команду только после её восьмого символа, поэтому \"on\" нельзя сочетать с \"command\"");
    const bool atMark = rule.place == UnitPlaceKind::CommandMark || rule.place == UnitPlaceKind::StatusMark;
    const bool atSymbol = rule.place == UnitPlaceKind::CommandSymbol || rule.place == UnitPlaceKind::StatusSymbol;
    if (rule.kind == UnitFaultKind::Corrupt && atMark)
        line.Fail("\"corrupt\" искажает символы: ожидается место command или status");
    if (rule.kind == UnitFaultKind::WrongEndMark && atSymbol)
        line.Fail("\"endmark\" бывает только на метках: ожидается место command-mark или status-mark");
    if (rule.byte) {
        const std::string byte = ByteLiteral(*rule.byte);
        // IsValidSymbol looks at the marker alone, so silent refuses a corrupted symbol such as
        // 0x29 as well, and accepts 0x00.
        if (rule.kind == UnitFaultKind::Silent && IsValidSymbol(*rule.byte))
            line.Fail("\"silent\" отвечает байтом, который не является символом, а " + byte + " - символ");
        if (rule.kind == UnitFaultKind::Corrupt && !IsCorruptedSymbol(*rule.byte))
            line.Fail("\"corrupt\" отвечает искажённым символом (маркер 1010, биты 7..6 не равны битам 1..0), а " +
                      byte + " не такой");
        if (rule.kind == UnitFaultKind::WrongEndMark && *rule.byte == 0xAA)
            line.Fail("\"endmark\" отвечает на метку байтом, отличным от 0xAA");
    }
    scenario_.unit.faults.push_back(rule);
}

// Fills in the place and its index. Fault has only peeked at the keyword, so it is consumed here.
// Its start tells command from status and its ending a mark from a symbol: "status-mark 2" becomes
// StatusMark with index 2. Indexes count from 1, up to 2 for marks and 8 for symbols.
void ScenarioStatements::FaultPlace(ScenarioLine& line, std::string_view keyword, UnitFaultRule& rule)
{
    line.Accept(keyword);
    const bool mark = keyword.ends_with("-mark");
    if (keyword.starts_with("command"))
        rule.place = mark ? UnitPlaceKind::CommandMark : UnitPlaceKind::CommandSymbol;
    else
        rule.place = mark ? UnitPlaceKind::StatusMark : UnitPlaceKind::StatusSymbol;
    rule.index = mark ? line.TakeNumber(keyword, 1, 2, "номер метки")
                      : line.TakeNumber(keyword, 1, 8, "номер символа");
}

// Takes the dialog, an optional otherwise, the answer and an optional delay in that fixed order,
// unlike the free order of unit and fault properties. The answer is looked up in the dialog's own
// row, so "yes" suits message but is refused for progress.
void ScenarioStatements::Operator(ScenarioLine& line)
{
    const std::string dialog = line.PeekKeyword();
    std::size_t which = 0;
    while (which < std::size(kDialogs) && dialog != kDialogs[which].name)
        ++which;
    if (which == std::size(kDialogs))
        line.Fail("после \"operator\" ожидается диалог: progress, instruction или message" +
                  (dialog.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.Accept(dialog);
    const DialogAnswers& d = kDialogs[which];
    const bool otherwise = line.Accept("otherwise");
    const std::string after = otherwise ? "otherwise" : dialog;

    const std::string answer = line.PeekKeyword();
    std::optional<Kind> kind;
    // The null test has to come first: comparing a std::string with a null pointer is undefined.
    for (const auto& [word, k] : d.answers)
        if (word != nullptr && answer == word)
            kind = k;
    if (!kind)
        line.Fail("после " + Quote(after) + " ожидается ответ " + d.expected +
                  (answer.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.Accept(answer);

    // The delay stays 0 unless "after" gives one.
    OperatorAnswer result {*kind, 0};
    if (line.Accept("after")) {
        if (*kind == Kind::Wait)
            line.Fail("\"wait\" не сочетается с \"after\": оператор ничего не нажимает");
        result.afterMs = *line.TakeDuration("after", false);
    }
    line.ExpectEnd();

    // Follows the row order of kDialogs: 0 is progress, 1 instruction, and what remains is
    // message.
    OperatorQueue& queue = which == 0   ? scenario_.operatorScript.progress
                           : which == 1 ? scenario_.operatorScript.instruction
                                        : scenario_.operatorScript.message;
    // Plain answers queue up in line order and may repeat; otherwise has a single slot for each
    // dialog.
    if (!otherwise) {
        queue.answers.push_back(result);
        return;
    }
    if (otherwiseLines_[which])
        line.Fail("ответ otherwise для диалога " + dialog + " уже задан в строке " +
                  std::to_string(*otherwiseLines_[which]));
    otherwiseLines_[which] = line.Number();
    queue.otherwise = result;
}

void ScenarioStatements::Programmer(ScenarioLine& line)
{
    const std::string value = line.PeekKeyword();
    if (!line.Accept("real") && !line.Accept("simulated"))
        line.Fail("после \"programmer\" ожидается real или simulated" +
                  (value.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.ExpectEnd();
    // The optional does double duty: being set means the statement was already given, and its
    // value is the line to name in the message.
    if (programmerLine_)
        line.Fail("programmer уже указан в строке " + std::to_string(*programmerLine_));
    programmerLine_ = line.Number();
    // Only real or simulated gets this far, so false means simulated.
    scenario_.realProgrammer = value == "real";
}

void ScenarioStatements::Eeprom(ScenarioLine& line)
{
    const std::string value = line.PeekKeyword();
    // The choice stays in a local until the end of the line and the repeat check have passed, so a
    // refused line leaves the scenario's chip as it was.
    ChipScript::Eeprom eeprom = ChipScript::Eeprom::Settings;
    if (line.Accept("settings"))
        eeprom = ChipScript::Eeprom::Settings;
    else if (line.Accept("erased"))
        eeprom = ChipScript::Eeprom::Erased;
    else if (line.Accept("bad-checksum"))
        eeprom = ChipScript::Eeprom::BadChecksum;
    else
        line.Fail("после \"eeprom\" ожидается settings, erased или bad-checksum" +
                  (value.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.ExpectEnd();
    if (eepromLine_)
        line.Fail("eeprom уже указан в строке " + std::to_string(*eepromLine_));
    eepromLine_ = line.Number();
    scenario_.chip.eeprom = eeprom;
}

void ScenarioStatements::Lock(ScenarioLine& line)
{
    // "lock survives N": the chip comes locked and keeps its lock bits through N erases.
    if (!line.Accept("survives"))
        line.Fail("после \"lock\" ожидается survives и число стираний");
    // Zero is accepted too; the upper limit is 100.
    const int erases = line.TakeNumber("survives", 0, 100, "число стираний");
    line.ExpectEnd();
    if (lockLine_)
        line.Fail("lock уже указан в строке " + std::to_string(*lockLine_));
    lockLine_ = line.Number();
    scenario_.chip.lockSurvivesErases = erases;
}
