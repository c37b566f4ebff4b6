// The device check: one line per device, nothing sent to the unit.
#include "station/ActionTable.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

const std::string kHeading = "===Проверка устройств====================";

TEST(DeviceCheck, SaysForEachDeviceWhetherItIsThere)
{
    const struct {
        const char* what;
        const char* scenario;
        std::function<void(ScenarioStation&)> arrange;
        Lines lines;
    } cases[] = {
        {"all there", "", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", "Программатор на COM1: есть (TestPN420 simulated programmer 1.0)",
          "Версия сетевого контроллера 23"}},
        {"controller silent", "network silent", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", "Программатор на COM1: есть (TestPN420 simulated programmer 1.0)",
          "Сетевой контроллер: Ошибка чтения версии сетевого контроллера"}},
        {"no port at the address", "",
         [](ScenarioStation& s) {
             s.shell.settings.EdLPT = "278";
             s.station.Execute(TActionId::ActSetup);
         },
         {kHeading, "Порт LPT 278: порт с этим адресом не найден", "Программатор на COM1: есть (TestPN420 simulated programmer 1.0)"}},
        {"no driver", "",
         [](ScenarioStation& s) {
             s.sim.stand.SetDriverPresent(false);
             s.sim.stand.OpenDriver();
         },
         {kHeading, "Порт LPT: драйвер ввода-вывода не найден", "Программатор на COM1: есть (TestPN420 simulated programmer 1.0)"}},
        {"programmer silent", "",
         [](ScenarioStation& s) { s.sim.programmer.AddFault({ProgrammerFault::NoAnswer, 'S', 0, -1}); },
         {kHeading, "Порт LPT 378: есть", "Программатор на COM1: Нет ответа от программатора (Чтение версии)"}},
        {"programmer on another port", "",
         [](ScenarioStation& s) { s.sim.ports.SetVanished("COM2", true); s.shell.settings.CmBCOM = "COM2"; },
         {kHeading, "Порт LPT 378: есть"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioStation s(c.scenario);
        s.sim.unit.SetKeepLog(true);
        c.arrange(s);
        s.shell.log.clear();
        s.shell.messages.clear();
        s.station.Execute(TActionId::ActDeviceCheck);
        ASSERT_GE(s.shell.log.size(), c.lines.size());
        EXPECT_EQ(Lines(s.shell.log.begin(), s.shell.log.begin() + static_cast<std::ptrdiff_t>(c.lines.size())),
                  c.lines);
        EXPECT_TRUE(s.sim.unit.Commands().empty()) << "nothing reaches the unit";
        EXPECT_TRUE(s.shell.messages.empty());
        EXPECT_TRUE(s.shell.ActionEnabled(TActionId::ActTGeneric));
    }
}

}  // namespace
