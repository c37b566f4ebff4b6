/*
 * Turns what follows the word "network" on a scenario line into settings of the scenario's
 * NetworkScript. ReadNetworkStatement picks a branch by the first keyword and hands the two larger
 * statements, lose and supply, to helpers of their own. Statements add up over the lines of a
 * scenario, as each writes its own fields and leaves the rest at their healthy defaults. Once
 * reports a repeated statement before its value is stored, and ExpectEnd closes the line after
 * every branch.
 */
#include "NetworkStatements.h"

#include <charconv>
#include <set>
#include <string>
#include <string_view>

namespace {

constexpr int kMostPackets = 1'000'000;

struct FrameName {
    const char* word;
    NetFrameKind kind;
};

// Any has no word here: a scenario gets it by naming no frame after "no-ack". The list of words in
// kFrameWords has to follow this table, as it is what the error message offers.
constexpr FrameName kFrames[] = {
    {"version", NetFrameKind::Version},       {"status", NetFrameKind::Status},
    {"receive", NetFrameKind::Receive},       {"reset", NetFrameKind::Reset},
    {"configuration", NetFrameKind::Configuration}, {"acknowledge", NetFrameKind::Acknowledge},
    {"transmit", NetFrameKind::Transmit},
};

constexpr std::string_view kFrameWords = "version, status, receive, reset, configuration, acknowledge или transmit";

// The text in what is the key for repeats, so its wording decides which statements exclude each
// other. The message names the line of the earlier one.
void Once(ScenarioLine& line, ScenarioReading& reading, const std::string& what)
{
    if (const auto before = reading.SaidBefore("network " + what, line.Number()))
        line.Fail("\"network " + what + "\" уже указано в строке " + std::to_string(*before));
}

// "22%" or "22": a share from 0 to 100 percent.
int TakePercent(ScenarioLine& line, std::string_view after)
{
    static constexpr std::string_view kWhat = "доля в процентах от 0 до 100, например 20%";
    const std::string_view word = line.Take(after, kWhat);
    std::string_view digits = word;
    if (digits.ends_with('%'))
        digits.remove_suffix(1);
    // from_chars leaves value untouched when it finds no number, so -1 keeps a failed parse
    // outside the range.
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check turns down leftovers: "20x" stops at the x, and "20%%" still has one percent
    // sign after the suffix is cut. A lone "%" leaves no digits at all, and "-5" parses but falls
    // below 0.
    if (digits.empty() || error != std::errc {} || end != digits.data() + digits.size() || value < 0 || value > 100)
        line.Fail("после " + Quote(after) + " ожидается " + std::string(kWhat) + ", а не " + Quote(word));
    return value;
}

// Each rule has its own key and field, so "lose every 5" and "lose after 30" may stand in one
// scenario, while a second "lose every" is reported. Packet numbers start at 1 because 0 in the
// script means the rule is off.
void ReadLoss(ScenarioLine& line, ScenarioReading& reading, NetworkScript& net)
{
    const std::string how = line.PeekKeyword();
    if (line.Accept("every")) {
        Once(line, reading, "lose every");
        net.loseEvery = line.TakeNumber("every", 1, kMostPackets, "номер пакета");
    } else if (line.Accept("share")) {
        Once(line, reading, "lose share");
        net.loseSharePercent = TakePercent(line, "share");
    } else if (line.Accept("after")) {
        Once(line, reading, "lose after");
        net.loseAfter = line.TakeNumber("after", 1, kMostPackets, "номер пакета");
    } else {
        line.Fail("после \"lose\" ожидается every, share или after" +
                  (how.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    }
}

// Both properties belong to a single statement, in either order, since the key is "supply" for the
// whole. One that is left out keeps its default: "supply off-after 20s" gives 20000 ms off and
// still 3000 ms until on.
void ReadSupply(ScenarioLine& line, ScenarioReading& reading, NetworkScript& net)
{
    Once(line, reading, "supply");
    // The switch-on delay can stay as it is: it counts from the switch-off, which never comes.
    if (line.Accept("never")) {
        net.supplyOffAfterMs = kNetNever;
        return;
    }
    std::set<std::string> seen;
    while (!line.AtEnd()) {
        const std::string keyword = line.PeekKeyword();
        if (keyword != "off-after" && keyword != "on-after")
            line.Fail("неизвестное свойство " + Quote(line.Take("", "")) +
                      " питания; ожидается off-after, on-after или never");
        line.Accept(keyword);
        if (!seen.insert(keyword).second)
            line.Fail("свойство \"" + keyword + "\" указано дважды");
        // A duration without a value becomes kNetNever, so that the operator leaves out just this
        // one action.
        const std::int64_t ms = line.TakeDuration(keyword, true).value_or(kNetNever);
        (keyword == "off-after" ? net.supplyOffAfterMs : net.supplyOnAfterMs) = ms;
    }
    // A bare "supply" skips the loop and would otherwise change nothing without a word.
    if (seen.empty())
        line.Fail("после \"supply\" ожидается off-after, on-after или never");
}

}  // namespace

void ReadNetworkStatement(ScenarioLine& line, ScenarioReading& reading)
{
    NetworkScript& net = reading.scenario.network;
    // Peeked before Accept consumes it, because the word is needed later as the key for repeats
    // and in the error message.
    const std::string what = line.PeekKeyword();
    if (line.Accept("silent")) {
        Once(line, reading, what);
        net.silent = true;
    } else if (line.Accept("no-ack")) {
        Once(line, reading, what);
        // Any stands unless a frame word follows. "no-ack" refuses all kinds, "no-ack status" one
        // kind, and "no-ack once status" the first attempt of that kind. The key is "no-ack"
        // whatever the frame, as the script has room for one kind.
        net.noAcknowledge = NetFrameKind::Any;
        net.noAcknowledgeOnce = line.Accept("once");
        if (!line.AtEnd()) {
            const std::string frame = line.PeekKeyword();
            bool known = false;
            for (const FrameName& f : kFrames)
                if (frame == f.word) {
                    net.noAcknowledge = f.kind;
                    known = true;
                }
            if (!known)
                line.Fail(std::string(net.noAcknowledgeOnce ? "после \"once\" ожидается кадр: "
                                                            : "после \"no-ack\" ожидается once или кадр: ") +
                          std::string(kFrameWords) + ", а не " + Quote(line.Take("", "")));
            // The word was only peeked at for the table search; it must be consumed or ExpectEnd
            // would find it.
            line.Accept(frame);
        }
    } else if (line.Accept("version")) {
        Once(line, reading, what);
        net.version = line.TakeByte("version");
    } else if (line.Accept("wrong-length")) {
        Once(line, reading, what);
        // Without a number the length is 2, which already differs from the 1 the station wants.
        net.receivedLength = line.AtEnd() ? 2 : line.TakeByte("wrong-length");
        if (net.receivedLength == 1)
            line.Fail("длина 1 правильная; после \"wrong-length\" ожидается другая длина");
    } else if (line.Accept("answer")) {
        Once(line, reading, what);
        net.answer = line.TakeWord("answer");
    } else if (line.Accept("lose")) {
        ReadLoss(line, reading, net);
    } else if (line.Accept("attenuation")) {
        Once(line, reading, what);
        net.attenuationLossPercent = TakePercent(line, "attenuation");
    } else if (line.Accept("supply")) {
        ReadSupply(line, reading, net);
    } else {
        line.Fail("после \"network\" ожидается silent, no-ack, version, wrong-length, answer, lose, attenuation "
                  "или supply" +
                  (what.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    }
    line.ExpectEnd();
}
