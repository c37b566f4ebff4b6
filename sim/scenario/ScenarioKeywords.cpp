/*
 * Hands a scenario line to the device statement its first word names. One table drives both this
 * choice and the list of words in the error for an unknown one, so a new row changes both. The
 * word is only looked at until its row is found, then consumed, and the device's reader goes on
 * from there.
 */
#include "ScenarioKeywords.h"

#include "sim/controller/NetworkStatements.h"
#include "sim/operator/OperatorStatements.h"
#include "sim/programmer/ProgrammerStatements.h"
#include "sim/receiver/ReceiverStatements.h"
#include "sim/stand/StandStatements.h"
#include "sim/station/StationStatements.h"
#include "sim/unit/UnitStatements.h"

#include <string>

namespace {

constexpr ScenarioKeyword kKeywords[] = {
    {"unit", ReadUnitStatement},
    {"fault", ReadFaultStatement},
    {"operator", ReadOperatorStatement},
    {"programmer", ReadProgrammerStatement},
    {"eeprom", ReadEepromStatement},
    {"flash", ReadFlashStatement},
    {"lock", ReadLockStatement},
    {"stand", ReadStandStatement},
    {"network", ReadNetworkStatement},
    {"receiver", ReadReceiverStatement},
    {"calendar", ReadCalendarStatement},
    {"station", ReadStationStatement},
};

// "unit, fault, ... или lock": the words a line may begin with today.
std::string KnownWords()
{
    // Each word waits in last until the next one turns up, so the final word is left over to be
    // joined with "или" instead of a comma. Words a, b, c give "a", then "a, b", and at the end
    // "a, b или c".
    std::string known;
    std::string_view last;
    for (const ScenarioKeyword& k : kKeywords) {
        if (!k.read)
            continue;
        if (!last.empty())
            known += (known.empty() ? "" : ", ") + std::string(last);
        last = k.word;
    }
    return known.empty() ? std::string(last) : known + " или " + std::string(last);
}

}  // namespace

std::span<const ScenarioKeyword> ScenarioKeywords()
{
    return kKeywords;
}

void ReadScenarioStatement(ScenarioLine& line, ScenarioReading& reading)
{
    if (line.AtEnd())
        return;
    const std::string keyword = line.PeekKeyword();
    for (const ScenarioKeyword& k : kKeywords) {
        if (k.word != keyword)
            continue;
        if (!k.read)
            line.Fail("слово \"" + keyword + "\" оставлено для следующих версий станции и пока не поддерживается");
        // The readers expect the keyword to be gone already, so it is consumed before the call.
        line.Accept(k.word);
        k.read(line, reading);
        return;
    }
    // The line is not at its end here, so Take yields the word, as written rather than in lower
    // case.
    line.Fail("неизвестное слово " + Quote(line.Take("", "")) + "; строка начинается с " + KnownWords());
}
