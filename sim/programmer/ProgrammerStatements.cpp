#include "ProgrammerStatements.h"

#include <string>

namespace {

// A statement that may stand only once in a scenario; a second one names the first's line.
void Once(ScenarioLine& line, ScenarioReading& reading, const std::string& keyword)
{
    if (const auto before = reading.SaidBefore(keyword, line.Number()))
        line.Fail(keyword + " уже указан в строке " + std::to_string(*before));
}

}  // namespace

void ReadProgrammerStatement(ScenarioLine& line, ScenarioReading& reading)
{
    const std::string value = line.PeekKeyword();
    if (!line.Accept("real") && !line.Accept("simulated"))
        line.Fail("после \"programmer\" ожидается real или simulated" +
                  (value.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.ExpectEnd();
    Once(line, reading, "programmer");
    reading.scenario.realProgrammer = value == "real";
}

void ReadEepromStatement(ScenarioLine& line, ScenarioReading& reading)
{
    const std::string value = line.PeekKeyword();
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
    Once(line, reading, "eeprom");
    reading.scenario.chip.eeprom = eeprom;
}

void ReadLockStatement(ScenarioLine& line, ScenarioReading& reading)
{
    // "lock survives N": the chip comes locked and keeps its lock bits through N erases.
    if (!line.Accept("survives"))
        line.Fail("после \"lock\" ожидается survives и число стираний");
    const int erases = line.TakeNumber("survives", 0, 100, "число стираний");
    line.ExpectEnd();
    Once(line, reading, "lock");
    reading.scenario.chip.lockSurvivesErases = erases;
}
