// The device check: one line per device, nothing sent to the unit, every receiver closed again.
#include "station/ActionTable.h"
#include "tests/support/NamedPortDriver.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Runs the device check on a simulated station and compares its log with the exact expected text.
// The report goes in a fixed order: heading, LPT port, programmer, network controller, receivers.
// The tests rely on that order, taking the LPT line by its index and the receiver line as the last
// one. Faults come from a scenario text or from changes to the simulated devices and settings,
// made before the action is executed.
const std::string kHeading = "===Проверка устройств====================";
const std::string kProgrammer = "Программатор на COM1: есть (TestPN420 simulated programmer 1.0)";

TEST(DeviceCheck, SaysForEachDeviceWhetherItIsThere)
{
    const std::string net = "Версия сетевого контроллера 23";
    // Expected not only when the controller itself is silent but also when the port is not found
    // or its driver is missing: the controller cannot be read without the port.
    const std::string netSilent = "Сетевой контроллер: Ошибка чтения версии сетевого контроллера";
    const std::string receiver = "УПО: 4711 (настроенный 4711 есть)";
    const struct {
        const char* what;
        const char* scenario;
        // Runs after the scenario and the default receiver number are in place and before the log
        // is cleared, so it can override either and leaves no lines of its own in the comparison.
        std::function<void(ScenarioStation&)> arrange;
        Lines lines;
    } cases[] = {
        {"all there", "", [](ScenarioStation&) {}, {kHeading, "Порт LPT 378: есть", kProgrammer, net, receiver}},
        {"controller silent", "network silent", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", kProgrammer, netSilent, receiver}},
        {"no port at the address", "",
         [](ScenarioStation& s) {
             // The typed address is applied by ActSetup, so the action has to run before the
             // check. The simulated port stays where it was, and nothing is found at 278.
             s.shell.settings.EdLPT = "278";
             s.station.Execute(TActionId::ActSetup);
         },
         {kHeading, "Порт LPT 278: порт с этим адресом не найден", kProgrammer, netSilent, receiver}},
        {"no driver", "",
         [](ScenarioStation& s) {
             // Taking the driver away and opening again makes the open fail, so the port line
             // reports the driver and gives no address.
             s.sim.stand.SetDriverPresent(false);
             s.sim.stand.OpenDriver();
         },
         {kHeading, "Порт LPT: драйвер ввода-вывода не найден", kProgrammer, netSilent, receiver}},
        {"programmer silent", "",
         [](ScenarioStation& s) { s.sim.programmer.AddFault({ProgrammerFault::NoAnswer, 'S', 0, -1}); },
         {kHeading, "Порт LPT 378: есть", "Программатор на COM1: Нет ответа от программатора (Чтение версии)", net,
          receiver}},
        {"programmer on another port", "",
         [](ScenarioStation& s) { s.sim.ports.SetVanished("COM2", true); s.shell.settings.CmBCOM = "COM2"; },
         {kHeading, "Порт LPT 378: есть"}},
        {"receiver absent", "receiver absent", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", kProgrammer, net, "УПО: нет"}},
        {"configured receiver second", "receiver serial 11 configured", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", kProgrammer, net, "УПО: 11, 4711 (настроенный 4711 есть)"}},
        {"configured receiver missing", "receiver serial 11 12", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", kProgrammer, net, "УПО: 11, 12 (настроенного 4711 нет)"}},
        {"no number configured", "receiver serial 11", [](ScenarioStation& s) { s.shell.settings.EdRQNum = ""; },
         {kHeading, "Порт LPT 378: есть", kProgrammer, net, "УПО: 11 (настроенного 0 нет; номер в параметрах не задан)"}},
        {"receiver silent", "receiver silent", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", kProgrammer, net, "Ответ не получен", "УПО: нет"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioStation s(c.scenario);
        // Switched on before the check, so that the empty command list below speaks for the whole
        // run.
        s.sim.unit.SetKeepLog(true);
        // Set before arrange, because one row replaces it with an empty number.
        s.shell.settings.EdRQNum = "4711";
        c.arrange(s);
        // Lines are compared from the first entry, so anything logged while the station was
        // created or arranged has to go. The messages are cleared likewise, as none are expected
        // afterwards.
        s.shell.log.clear();
        s.shell.messages.clear();
        s.station.Execute(TActionId::ActDeviceCheck);
        // Guards the iterator arithmetic below: with a shorter log, begin() plus the expected
        // count would run past the end. A failure here ends the test, and later rows are not
        // tried.
        ASSERT_GE(s.shell.log.size(), c.lines.size());
        // Only the leading lines are compared, and what follows them does not matter. The row with
        // the programmer on another port uses this: it lists the heading and the LPT line and
        // leaves the rest open.
        EXPECT_EQ(Lines(s.shell.log.begin(), s.shell.log.begin() + static_cast<std::ptrdiff_t>(c.lines.size())),
                  c.lines);
        EXPECT_TRUE(s.sim.unit.Commands().empty()) << "nothing reaches the unit";
        EXPECT_EQ(s.sim.receivers.OpenHandles(), 0) << "every receiver closed again";
        EXPECT_TRUE(s.shell.messages.empty());
        // The check must leave the other actions usable, also after a device was missing or
        // silent.
        EXPECT_TRUE(s.shell.ActionEnabled(TActionId::ActTGeneric));
    }
}

// Where the driver came through a library of its own (on Windows), the LPT line names it;
// a driver without a name (ppdev, the virtual stand) keeps the line as it is.
TEST(DeviceCheck, TheLptLineNamesTheDriversLibrary)
{
    const struct {
        const char* library;
        const char* line;
    } cases[] = {{"inpoutx64.dll", "Порт LPT 378: есть (inpoutx64.dll)"},
                 {"DLPortIO.dll", "Порт LPT 378: есть (DLPortIO.dll)"},
                 {"", "Порт LPT 378: есть"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        VirtualStation sim;
        NamedPortDriver driver(sim.stand, c.library);
        const StationDevices d = sim.Devices();
        ScriptedShell shell;
        // The station is put together by hand to swap a single device: the named driver, built
        // over the simulated stand, takes the place of the port, and the rest are the simulation's
        // own.
        Station station(shell, {d.clock, driver, d.beeper, d.ports, d.files, d.wallClock, d.receivers, d.identity});
        shell.Attach(station);
        station.FormCreate();
        // Removes what FormCreate logged, so that entry 0 is the heading and entry 1 the LPT line.
        shell.log.clear();
        station.Execute(TActionId::ActDeviceCheck);
        ASSERT_GE(shell.log.size(), 2u);
        EXPECT_EQ(shell.log[1], c.line);
    }
}

// The receiver line names the number the station looks for, not the text as typed, and
// says what became of a text that is no number or lies beyond 32 bits.
TEST(DeviceCheck, NamesTheReceiverNumberTheStationLooksFor)
{
    // Blank text, text that is no number and values outside the signed 32-bit range all make the
    // station look for 0, and the line adds the reason. Spaces around the number, leading zeros
    // and a single sign are accepted, so " 0042 " becomes 42. A negative number is looked for as
    // its unsigned 32-bit value: -1 becomes 4294967296 - 1 = 4294967295.
    const struct {
        const char* typed;
        const char* receivers;  // the scenario's serial numbers ("configured": the one looked for)
        const char* line;
    } cases[] = {
        {" 0042 ", "42", "УПО: 42 (настроенный 42 есть)"},
        {"+7", "7", "УПО: 7 (настроенный 7 есть)"},
        {"0", "0", "УПО: 0 (настроенный 0 есть)"},
        {"-0", "0", "УПО: 0 (настроенный 0 есть)"},
        {"2147483647", "configured", "УПО: 2147483647 (настроенный 2147483647 есть)"},
        {"   ", "11", "УПО: 11 (настроенного 0 нет; номер в параметрах не задан)"},
        {"abc", "11", "УПО: 11 (настроенного 0 нет; «abc» в параметрах не число)"},
        {"12a", "12", "УПО: 12 (настроенного 0 нет; «12a» в параметрах не число)"},
        {"0x10", "16", "УПО: 16 (настроенного 0 нет; «0x10» в параметрах не число)"},
        {"-", "11", "УПО: 11 (настроенного 0 нет; «-» в параметрах не число)"},
        // One sign at most: the receiver link reads these as no number too, and looks for 0.
        {"--5", "0", "УПО: 0 (настроенный 0 есть; «--5» в параметрах не число)"},
        {"+-5", "0", "УПО: 0 (настроенный 0 есть; «+-5» в параметрах не число)"},
        {"-+5", "5", "УПО: 5 (настроенного 0 нет; «-+5» в параметрах не число)"},
        {"4294967296", "0", "УПО: 0 (настроенный 0 есть; «4294967296» в параметрах больше 2147483647)"},
        {"2147483648", "11", "УПО: 11 (настроенного 0 нет; «2147483648» в параметрах больше 2147483647)"},
        {"-2147483649", "11", "УПО: 11 (настроенного 0 нет; «-2147483649» в параметрах меньше -2147483648)"},
        {"-1", "configured", "УПО: 4294967295 (настроенный 4294967295 есть; в параметрах «-1»)"},
        {"-1", "1", "УПО: 1 (настроенного 4294967295 нет; в параметрах «-1»)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ScenarioStation s(std::string("receiver serial ") + c.receivers);
        // Unlike the LPT address above, the number needs no ActSetup: the check takes it from the
        // settings as they stand.
        s.shell.settings.EdRQNum = c.typed;
        s.station.Execute(TActionId::ActDeviceCheck);
        // back() on an empty log would be undefined, so the test stops here instead.
        ASSERT_FALSE(s.shell.log.empty());
        // The receiver line closes the report, so the log need not be cleared of start-up lines
        // first.
        EXPECT_EQ(s.shell.log.back(), c.line);
    }
}

}  // namespace
