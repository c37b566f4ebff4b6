#include "ProgrammerStatements.h"

#include "sim/programmer/McuFromChipTable.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// A statement that may stand only once in a scenario; a second one names the first's line.
void Once(ScenarioLine& line, ScenarioReading& reading, const std::string& keyword)
{
    if (const auto before = reading.SaidBefore(keyword, line.Number()))
        line.Fail(keyword + " уже указан в строке " + std::to_string(*before));
}

// "stuck ADDRESS" after "flash" or "eeprom": one more cell of that memory that takes no
// writes. Each cell may be named once; the address must lie in the unit's chip.
// `memory` names it as the messages do: "ячейки <memory>", "ячейка <memory> 0x00AE".
void ReadStuckCell(ScenarioLine& line, ScenarioReading& reading, const std::string& keyword, std::size_t size,
                   const std::string& memory, std::vector<std::uint32_t>& cells)
{
    const std::uint32_t address = line.TakeAddress("stuck", static_cast<std::uint32_t>(size), "ячейки " + memory);
    line.ExpectEnd();
    if (const auto before = reading.SaidBefore(keyword + " stuck " + std::to_string(address), line.Number()))
        line.Fail("ячейка " + memory + " " + AddressLiteral(address) + " уже указана в строке " +
                  std::to_string(*before));
    cells.push_back(address);
}

}  // namespace

void ReadProgrammerStatement(ScenarioLine& line, ScenarioReading& reading)
{
    static constexpr struct {
        const char* word;
        ProgrammerScript programmer;
    } kValues[] = {
        {"real", ProgrammerScript::Real},
        {"simulated", ProgrammerScript::Simulated},
        {"silent", ProgrammerScript::Silent},
        {"absent", ProgrammerScript::Absent},
    };
    const std::string value = line.PeekKeyword();
    const auto* chosen = std::find_if(std::begin(kValues), std::end(kValues),
                                      [&line](const auto& v) { return line.Accept(v.word); });
    if (chosen == std::end(kValues))
        line.Fail("после \"programmer\" ожидается real, simulated, silent или absent" +
                  (value.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.ExpectEnd();
    Once(line, reading, "programmer");
    reading.scenario.programmer = chosen->programmer;
}

void ReadEepromStatement(ScenarioLine& line, ScenarioReading& reading)
{
    const std::string value = line.PeekKeyword();
    if (line.Accept("stuck")) {
        ReadStuckCell(line, reading, "eeprom", UnitChip().EepromBytes, "EEPROM", reading.scenario.chip.stuckEeprom);
        return;
    }
    ChipScript::Eeprom eeprom = ChipScript::Eeprom::Settings;
    if (line.Accept("settings"))
        eeprom = ChipScript::Eeprom::Settings;
    else if (line.Accept("erased"))
        eeprom = ChipScript::Eeprom::Erased;
    else if (line.Accept("bad-checksum"))
        eeprom = ChipScript::Eeprom::BadChecksum;
    else
        line.Fail("после \"eeprom\" ожидается settings, erased, bad-checksum или stuck" +
                  (value.empty() ? std::string() : ", а не " + Quote(line.Take("", ""))));
    line.ExpectEnd();
    Once(line, reading, "eeprom");
    reading.scenario.chip.eeprom = eeprom;
}

void ReadFlashStatement(ScenarioLine& line, ScenarioReading& reading)
{
    if (!line.Accept("stuck"))
        line.Fail("после \"flash\" ожидается stuck и адрес ячейки");
    ReadStuckCell(line, reading, "flash", UnitChip().FlashBytes, "флэш-памяти", reading.scenario.chip.stuckFlash);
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
