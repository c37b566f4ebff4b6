/*
 * Turns one scenario statement about the receivers into settings of the scenario's ReceiverScript.
 * ReadReceiverStatement looks at the keyword, lets the matching branch take its arguments, and
 * finally insists that the line is used up. Single settings go through Once, which refuses a
 * second statement with the same keyword; rules such as error or late are appended to lists and
 * may be repeated. Rules about a request share ReadRequest, which reads the request and which of
 * its arrivals is meant.
 */
#include "ReceiverStatements.h"

#include "upo/UpoPacket.h"

#include <string>
#include <string_view>

namespace {

// Below 2^31, so the value fits an int and the later cast to std::uint32_t loses nothing.
constexpr int kMostSerial = 999'999'999;
constexpr int kMostTimes = 1'000'000;

struct RequestName {
    std::string_view name;
    std::uint8_t code;
};

constexpr RequestName kRequests[] = {
    {"identify", upo::kIdentify}, {"register", upo::kWriteReg},      {"state", upo::kReadState},
    {"read", upo::kReadMessage},  {"release", upo::kReleaseMessage}, {"start", upo::kStartReceive},
    {"stop", upo::kStop},         {"event", upo::kReadEvent},        {"clear", upo::kClear},
};

// The key is the keyword alone, without its arguments: "receiver stale 3" and "receiver stale 5"
// clash. The message names the line of the earlier statement.
void Once(ScenarioLine& line, ScenarioReading& reading, const std::string& what)
{
    if (const auto before = reading.SaidBefore("receiver " + what, line.Number()))
        line.Fail("\"receiver " + what + "\" уже сказано в строке " + std::to_string(*before));
}

// "clear", "clear/2", "0x69", "0x69/2", after the keyword `after`.
void ReadRequest(ScenarioLine& line, std::string_view after, std::uint8_t& request, int& occurrence)
{
    const std::string word(line.Take(after, "запрос к УПО"));
    // Without a slash find gives npos, and substr(0, npos) is then the whole word. "clear/2"
    // splits into the name "clear" and the arrival "2".
    const std::size_t slash = word.find('/');
    const std::string name = word.substr(0, slash);
    bool known = false;
    for (const RequestName& r : kRequests) {
        if (r.name == name) {
            request = r.code;
            known = true;
        }
    }
    // A word outside the table is read as a byte, so "0x69" works for a request that has no name
    // here. The small ScenarioLine carries the number of the real line, so that its errors point
    // there.
    if (!known) {
        ScenarioLine code(line.Number(), name);
        request = code.TakeByte(after);
    }
    // Without a slash the occurrence keeps the value the caller's rule came with. A written one
    // starts at 1, because VirtualReceiver::Picks takes 0 for every arrival.
    if (slash != std::string::npos) {
        // The line reader keeps views into its text: the text must outlive it.
        const std::string arrivalText = word.substr(slash + 1);
        ScenarioLine arrival(line.Number(), arrivalText);
        occurrence = arrival.TakeNumber(name + "/", 1, kMostTimes, "номер запроса");
    }
}

// A duration without a value becomes kReceiverForever, which the line and the receiver test for
// before they do arithmetic with it.
std::int64_t TakeTimeOrNever(ScenarioLine& line, std::string_view after)
{
    return line.TakeDuration(after, true).value_or(kReceiverForever);
}

}  // namespace

void ReadReceiverStatement(ScenarioLine& line, ScenarioReading& reading)
{
    ReceiverScript& script = reading.scenario.receiver;
    // Peeked before Accept takes the word, since Once needs the keyword for its key and its
    // message.
    const std::string what = line.PeekKeyword();
    if (line.Accept("absent")) {
        Once(line, reading, what);
        script.absent = true;
    } else if (line.Accept("silent")) {
        Once(line, reading, what);
        script.silent = true;
    } else if (line.Accept("stale")) {
        Once(line, reading, what);
        script.stalePackets = line.TakeNumber("stale", 0, 100'000, "число пакетов");
    } else if (line.Accept("probe-reply")) {
        Once(line, reading, what);
        script.probeReply = line.TakeByte("probe-reply");
    } else if (line.Accept("messages")) {
        Once(line, reading, what);
        // The receiver holds at most 255 messages and reports their number in one byte.
        script.messages = line.TakeNumber("messages", 0, 255, "число сообщений");
    } else if (line.Accept("serial")) {
        Once(line, reading, what);
        // Reads at least one entry, then goes on to the end of the line. The order matters: the
        // position in the list becomes the receiver's index. "serial 5 configured" gives number 5
        // at index 0 and an empty entry at index 1, which stands for the number the station is
        // configured for.
        do {
            if (line.Accept("configured"))
                script.serialNumbers.emplace_back();
            else
                script.serialNumbers.emplace_back(
                    static_cast<std::uint32_t>(line.TakeNumber("serial", 0, kMostSerial, "серийный номер")));
        } while (!line.AtEnd());
    } else if (line.Accept("error")) {
        // For error and late the first rule that picks an arrival wins, so a narrow rule such as
        // "start/2" has to be stated before a general "start".
        ReceiverScript::ErrorReply rule;
        ReadRequest(line, "error", rule.request, rule.occurrence);
        rule.code = line.TakeByte("error");
        script.errorReplies.push_back(rule);
    } else if (line.Accept("unsent")) {
        ReceiverScript::UnsentRequest rule;
        ReadRequest(line, "unsent", rule.request, rule.occurrence);
        script.unsentRequests.push_back(rule);
    } else if (line.Accept("late")) {
        ReceiverScript::LateReply rule;
        ReadRequest(line, "late", rule.request, rule.occurrence);
        rule.afterMs = TakeTimeOrNever(line, "late");
        script.lateReplies.push_back(rule);
    } else if (line.Accept("release-reply")) {
        Once(line, reading, what);
        script.releaseReply = line.TakeByte("release-reply");
    } else if (line.Accept("faulty")) {
        ReceiverScript::FaultyMessage rule;
        rule.status = line.TakeByte("faulty");
        // The selectors may come in either order, and a repeated one overwrites the earlier. Where
        // several faulty rules fit one message, the last stated wins, because TelephoneLine goes
        // through them all.
        while (!line.AtEnd()) {
            if (line.Accept("message"))
                rule.message = line.TakeNumber("message", 1, 255, "номер сообщения");
            else if (line.Accept("series"))
                rule.series = line.TakeNumber("series", 1, kMostTimes, "номер серии");
            else
                line.Fail("после статуса ожидается message N или series N");
        }
        script.faultyMessages.push_back(rule);
    } else if (line.Accept("attenuation")) {
        // Both forms share the keyword, so a scenario cannot give a status and "lost" together.
        Once(line, reading, what);
        if (line.Accept("lost"))
            script.attenuatedLost = true;
        else
            script.attenuatedStatus = line.TakeByte("attenuation");
    } else if (line.Accept("event")) {
        ReceiverScript::Event rule;
        rule.code = line.TakeByte("event");
        while (!line.AtEnd()) {
            if (line.Accept("series"))
                rule.series = line.TakeNumber("series", 1, kMostTimes, "номер серии");
            else if (line.Accept("after"))
                rule.afterMs = line.TakeDuration("after", false).value_or(0);
            else
                line.Fail("после кода события ожидается series N или after TIME");
        }
        script.events.push_back(rule);
    } else if (line.Accept("busy")) {
        Once(line, reading, what);
        script.busyAfterSeriesMs = TakeTimeOrNever(line, "busy");
    } else if (line.Accept("line-busy")) {
        Once(line, reading, what);
        script.lineHeldMs = TakeTimeOrNever(line, "line-busy");
    } else {
        line.Fail("после receiver ожидается absent, silent, serial, stale, probe-reply, error, unsent, late, "
                  "release-reply, messages, faulty, attenuation, event, busy или line-busy");
    }
    // Checked once for all branches, so a new branch only has to take its own arguments.
    line.ExpectEnd();
}
