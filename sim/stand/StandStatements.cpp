/*
 * Reads one "stand" statement into the script of the input it names. The input word picks the
 * signal, and then either a lone "stuck" or a run of properties in any order fills it in. Values
 * are stored as they are read, so a line that fails midway may leave its earlier properties in the
 * reading.
 */
#include "StandStatements.h"

#include <set>
#include <string>

namespace {

constexpr int kMostEdges = 1'000'000;

void Once(ScenarioLine& line, std::set<std::string>& seen, const std::string& keyword)
{
    if (!seen.insert(keyword).second)
        line.Fail("свойство \"" + keyword + "\" указано дважды");
}

bool TakeLevel(ScenarioLine& line, const std::string& after)
{
    if (line.Accept("high"))
        return true;
    if (line.Accept("low"))
        return false;
    line.Fail("после \"" + after + "\" ожидается уровень high или low" +
              (line.AtEnd() ? std::string() : ", а не " + Quote(line.Take("", ""))));
}

std::int64_t TakeLevelTime(ScenarioLine& line, const std::string& after)
{
    const std::int64_t ms = *line.TakeDuration(after, false);
    // Zero is refused here because StandSignalLevel would run it as 1 ms.
    if (ms == 0)
        line.Fail("время уровня \"" + after + "\" должно быть больше нуля");
    return ms;
}

}  // namespace

// stand ind|relay stuck high|low
// stand ind|relay [start high|low] [high TIME] [low TIME] [falls N|rises N]
void ReadStandStatement(ScenarioLine& line, ScenarioReading& reading)
{
    // Peeked before Accept takes the word, as the key and the messages below still need it.
    const std::string which = line.PeekKeyword();
    StandScript& stand = reading.scenario.stand;
    StandSignalScript* signal = nullptr;
    if (line.Accept("ind"))
        signal = &stand.ind;
    else if (line.Accept("relay"))
        signal = &stand.phoneRelay;
    else
        line.Fail("после \"stand\" ожидается вход стенда: ind или relay" +
                  (which.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    // The key holds the input's name, so "ind" and "relay" may have one line each. Fail must not
    // return: after an unknown input, signal is still null here.
    if (const auto before = reading.SaidBefore("stand " + which, line.Number()))
        line.Fail("вход " + which + " уже описан в строке " + std::to_string(*before));

    // A stuck level stands alone: "stuck high falls 2" stops at ExpectEnd, and "falls 2 stuck
    // high" at the loop's own branch.
    if (line.Accept("stuck")) {
        signal->stuck = TakeLevel(line, "stuck");
        line.ExpectEnd();
        return;
    }
    // Properties left out keep the values the script already holds.
    std::set<std::string> seen;
    while (!line.AtEnd()) {
        const std::string keyword = line.PeekKeyword();
        if (line.Accept("start")) {
            Once(line, seen, keyword);
            signal->startHigh = TakeLevel(line, "start");
        } else if (line.Accept("high")) {
            Once(line, seen, keyword);
            signal->highMs = TakeLevelTime(line, "high");
        } else if (line.Accept("low")) {
            Once(line, seen, keyword);
            signal->lowMs = TakeLevelTime(line, "low");
        } else if (line.Accept("falls") || line.Accept("rises")) {
            // Both words are checked, so "falls 2 rises 1" fails as "falls 2 falls 3" does, and
            // one stop count at most is set.
            if (seen.contains("falls") || seen.contains("rises"))
                line.Fail("\"falls\" и \"rises\" нельзя указывать вместе и дважды");
            seen.insert(keyword);
            // The count starts at 1, since 0 in the script means the signal never stops.
            const int count = line.TakeNumber(keyword, 1, kMostEdges, "число перепадов");
            (keyword == "falls" ? signal->stopAfterFalls : signal->stopAfterRises) = count;
        } else if (keyword == "stuck") {
            line.Fail("\"stuck\" не сочетается с другими свойствами входа");
        } else {
            line.Fail("неизвестное свойство входа " + Quote(line.Take("", "")) +
                      "; ожидается stuck, start, high, low, falls или rises");
        }
    }
    if (seen.empty())
        line.Fail("для входа " + which + " не указано ни одного свойства: stuck, start, high, low, falls или rises");
}
