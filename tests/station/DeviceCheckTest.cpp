// The device check: one line per device, nothing sent to the unit, every receiver closed again.
#include "station/ActionTable.h"
#include "tests/support/ScenarioStation.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

const std::string kHeading = "===Проверка устройств====================";
const std::string kProgrammer = "Программатор на COM1: есть (TestPN420 simulated programmer 1.0)";

TEST(DeviceCheck, SaysForEachDeviceWhetherItIsThere)
{
    const std::string net = "Версия сетевого контроллера 23";
    const std::string netSilent = "Сетевой контроллер: Ошибка чтения версии сетевого контроллера";
    const std::string receiver = "УПО: 4711 (настроенный 4711 есть)";
    const struct {
        const char* what;
        const char* scenario;
        std::function<void(ScenarioStation&)> arrange;
        Lines lines;
    } cases[] = {
        {"all there", "", [](ScenarioStation&) {}, {kHeading, "Порт LPT 378: есть", kProgrammer, net, receiver}},
        {"controller silent", "network silent", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", kProgrammer, netSilent, receiver}},
        {"no port at the address", "",
         [](ScenarioStation& s) {
             s.shell.settings.EdLPT = "278";
             s.station.Execute(TActionId::ActSetup);
         },
         {kHeading, "Порт LPT 278: порт с этим адресом не найден", kProgrammer, netSilent, receiver}},
        {"no driver", "",
         [](ScenarioStation& s) {
             s.sim.stand.SetDriverPresent(false);
             s.sim.stand.OpenDriver();
         },
         {kHeading, "Порт LPT: драйвер ввода-вывода не найден", kProgrammer, net, receiver}},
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
         {kHeading, "Порт LPT 378: есть", kProgrammer, net, "УПО: 11 (настроенного  нет)"}},
        {"receiver silent", "receiver silent", [](ScenarioStation&) {},
         {kHeading, "Порт LPT 378: есть", kProgrammer, net, "Ответ не получен", "УПО: нет"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioStation s(c.scenario);
        s.sim.unit.SetKeepLog(true);
        s.shell.settings.EdRQNum = "4711";
        c.arrange(s);
        s.shell.log.clear();
        s.shell.messages.clear();
        s.station.Execute(TActionId::ActDeviceCheck);
        ASSERT_GE(s.shell.log.size(), c.lines.size());
        EXPECT_EQ(Lines(s.shell.log.begin(), s.shell.log.begin() + static_cast<std::ptrdiff_t>(c.lines.size())),
                  c.lines);
        EXPECT_TRUE(s.sim.unit.Commands().empty()) << "nothing reaches the unit";
        EXPECT_EQ(s.sim.receivers.OpenHandles(), 0) << "every receiver closed again";
        EXPECT_TRUE(s.shell.messages.empty());
        EXPECT_TRUE(s.shell.ActionEnabled(TActionId::ActTGeneric));
    }
}

}  // namespace
