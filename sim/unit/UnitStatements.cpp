/*
 * Turns the unit and fault lines of a scenario into rules appended to the scenario's unit script.
 * Each reader takes the fixed head of its statement, then attributes in any order until the line
 * ends, and only then checks the combination, since a conflict can show only once everything is
 * known. The rule is appended last, after all checks.
 */
#include "UnitStatements.h"

#include "core/HexText.h"
#include "sim/unit/UnitSymbols.h"
#include "sim/unit/UnitVocabulary.h"

#include <set>
#include <string>
#include <string_view>

namespace {

// Upper bound for both the repeat count and the exchange number of a fault.
constexpr int kMostTimes = 1'000'000;

// Marks an attribute as given; a second one on the same line is an error.
void Once(ScenarioLine& line, std::set<std::string>& seen, const std::string& keyword)
{
    if (!seen.insert(keyword).second)
        line.Fail("свойство \"" + keyword + "\" указано дважды");
}

// Expects one of the four place keywords, which the caller has compared in full; that is why
// anything not starting with "command" can be taken as a status place. For example, "status-mark
// 2" gives StatusMark with index 2.
void ReadFaultPlace(ScenarioLine& line, std::string_view keyword, UnitFaultRule& rule)
{
    // The caller only peeked at the keyword, so it is consumed here before the number is read.
    line.Accept(keyword);
    const bool mark = keyword.ends_with("-mark");
    if (keyword.starts_with("command"))
        rule.place = mark ? UnitPlaceKind::CommandMark : UnitPlaceKind::CommandSymbol;
    else
        rule.place = mark ? UnitPlaceKind::StatusMark : UnitPlaceKind::StatusSymbol;
    rule.index = mark ? line.TakeNumber(keyword, 1, 2, "номер метки")
                      : line.TakeNumber(keyword, 1, 8, "номер символа");
}

}  // namespace

void ReadUnitStatement(ScenarioLine& line, ScenarioReading& reading)
{
    UnitCommandRule rule;
    rule.line = line.Number();
    rule.word = line.TakeWordAndArrival("unit", rule.occurrence);
    // The arrival is part of the name, so a word's general rule and its rule for the second
    // arrival count as different statements and may stand side by side.
    std::string name = HexWord(rule.word);
    if (rule.occurrence != 0) {
        name += '/';
        name += std::to_string(rule.occurrence);
    }
    if (!IsUnitCommand(rule.word))
        line.Fail("команды " + HexWord(rule.word) + " нет в словаре блока");
    if (const auto before = reading.SaidBefore("unit " + name, line.Number()))
        line.Fail("команда " + name + " уже описана в строке " + std::to_string(*before));

    std::set<std::string> seen;
    while (!line.AtEnd()) {
        const std::string keyword = line.PeekKeyword();
        if (line.Accept("result")) {
            Once(line, seen, keyword);
            rule.result = line.TakeByte("result");
        } else if (line.Accept("time")) {
            Once(line, seen, keyword);
            // A duration without a value stands for an operation that runs until it is aborted.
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
    // Every accepted attribute leaves its keyword in the set, so its size tells how many were
    // given.
    if (seen.empty())
        line.Fail("для команды " + name + " не указано ни одного свойства: result, time, reply или keep-flag");
    // UnitOperations::Execute returns a scripted reply before it starts anything, so a result or
    // time beside it would have no effect.
    if (rule.reply && seen.size() > 1)
        line.Fail("\"reply\" нельзя сочетать с другими свойствами: отвечая им, блок ничего не выполняет");
    // Poll and abort start no operation of their own, so there is no end at which a result, time
    // or kept flag could apply.
    if ((rule.word == kUnitPoll || rule.word == kUnitAbort) && !rule.reply)
        line.Fail("для команды " + HexWord(rule.word) + " подходит только \"reply\"");
    // The power test is the one word whose running status carries the flag, so only there is
    // something to keep.
    if (rule.keepPowerFlag && rule.word != kUnitPowerTest)
        line.Fail("\"keep-flag\" бывает только у команды 3900");
    reading.scenario.unit.commands.push_back(rule);
}

void ReadFaultStatement(ScenarioLine& line, ScenarioReading& reading)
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

    // Without a count, a silent fault lasts forever while the other kinds strike once. This
    // replaces the endless default that the rule structure gives to every kind.
    rule.count = rule.kind == UnitFaultKind::Silent ? kUnitFaultForever : 1;
    const std::string next = line.PeekKeyword();
    if (line.Accept("always"))
        rule.count = kUnitFaultForever;
    else if (!next.empty() && next[0] >= '0' && next[0] <= '9')
        rule.count = line.TakeNumber(kind, 1, kMostTimes, "число повторений");

    std::set<std::string> seen;
    // The four place keywords share one flag because the set of seen keywords would catch only a
    // repeat of the same one, not "command" followed by "status".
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
            ReadFaultPlace(line, keyword, rule);
        } else {
            line.Fail("неизвестное свойство сбоя " + Quote(line.Take("", "")) +
                      "; ожидается as, on, exchange, command, status, command-mark или status-mark");
        }
    }

    if (rule.word && rule.exchange != 0)
        line.Fail("\"on\" и \"exchange\" нельзя указывать вместе");
    // Such a rule could never strike, because UnitFaults does not match a rule with a word while
    // the exchange's word is still unknown.
    if (rule.word && rule.place == UnitPlaceKind::CommandSymbol)
        line.Fail("блок узнаёт команду только после её восьмого символа, поэтому \"on\" нельзя сочетать с \"command\"");
    // With no place given both flags are false and the checks below pass; UnitFaults::Spoil then
    // picks symbols or marks by the fault's kind.
    const bool atMark = rule.place == UnitPlaceKind::CommandMark || rule.place == UnitPlaceKind::StatusMark;
    const bool atSymbol = rule.place == UnitPlaceKind::CommandSymbol || rule.place == UnitPlaceKind::StatusSymbol;
    if (rule.kind == UnitFaultKind::Corrupt && atMark)
        line.Fail("\"corrupt\" искажает символы: ожидается место command или status");
    if (rule.kind == UnitFaultKind::WrongEndMark && atSymbol)
        line.Fail("\"endmark\" бывает только на метках: ожидается место command-mark или status-mark");
    if (rule.byte) {
        const std::string byte = ByteLiteral(*rule.byte);
        // A valid symbol would be read as an answer, so the fault would no longer be silence.
        if (rule.kind == UnitFaultKind::Silent && IsUnitSymbol(*rule.byte))
            line.Fail("\"silent\" отвечает байтом, который не является символом, а " + byte + " - символ");
        // In 0x2A, binary 00 1010 10, the marker is right but the outer pairs 00 and 10 differ, so
        // it is accepted. 0xAA, binary 10 1010 10, has equal pairs and is refused.
        if (rule.kind == UnitFaultKind::Corrupt && !IsCorruptedUnitSymbol(*rule.byte))
            line.Fail("\"corrupt\" отвечает искажённым символом (маркер 1010, биты 7..6 не равны битам 1..0), а " +
                      byte + " не такой");
        // Any other byte will do here, including a valid symbol such as the default 0xEB.
        if (rule.kind == UnitFaultKind::WrongEndMark && *rule.byte == kUnitEndMark)
            line.Fail("\"endmark\" отвечает на метку байтом, отличным от 0xAA");
    }
    reading.scenario.unit.faults.push_back(rule);
}
