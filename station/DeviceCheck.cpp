#include "DeviceCheck.h"

#include "core/LptAddress.h"
#include "core/ShellOps.h"
#include "platform/StationError.h"
#include "programmer/AVRLoader.h"
#include "stand/NetController.h"
#include "stand/Stand.h"
#include "upo/UpoLink.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void CheckParallelPort(StationContext& ctx)
{
    const std::string address = LptAddressText(ctx.state.FLptBase);
    if (!ctx.stand.StandDriverActive())
        ctx.shell.LogLine("Порт LPT: драйвер ввода-вывода не найден");
    else if (!ctx.stand.StandPortPresent())
        ctx.shell.LogLine("Порт LPT " + address + ": порт с этим адресом не найден");
    else
        ctx.shell.LogLine("Порт LPT " + address + ": есть");
}

void CheckProgrammer(StationContext& ctx)
{
    const StationSettings settings = ctx.shell.Settings();
    TAVRLoader& loader = ctx.AVRLoader;
    const std::string where = "Программатор на " + settings.CmBCOM + ": ";
    try {
        loader.SetPortName(settings.CmBCOM);
        loader.SetBaudRate(std::atoi(settings.CmBBaudRate.c_str()));
        // The programmer's own identification: nothing reaches the unit.
        const std::string version = loader.GetVersion();
        loader.SetActive(false);
        ctx.shell.LogLine(where + "есть (" + version + ")");
    } catch (const StationError& e) {
        ctx.shell.LogLine(where + e.what());
    }
}

void CheckNetController(StationContext& ctx)
{
    // Its own line on success: "Версия сетевого контроллера N".
    try {
        ctx.net.NetReadVersion();
    } catch (const StationError& e) {
        ctx.shell.LogLine("Сетевой контроллер: " + std::string(e.what()));
    }
}

// The receivers present by their serial numbers, and whether the configured one is among
// them. Each is asked only its number; nothing reaches the unit.
void CheckReceivers(StationContext& ctx)
{
    const std::string configuredText = ctx.shell.Settings().EdRQNum;
    const auto configured = static_cast<std::uint32_t>(UpoConfiguredNumber(configuredText));
    std::vector<std::uint32_t> numbers;
    try {
        numbers = ctx.upo.UpoSerialNumbers();
    } catch (const StationError& e) {
        ctx.shell.LogLine(std::string("УПО: ") + e.what());
        return;
    }
    if (numbers.empty()) {
        ctx.shell.LogLine("УПО: нет");
        return;
    }
    std::string line = "УПО: ";
    bool found = false;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        line += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
        found = found || numbers[i] == configured;
    }
    line += found ? " (настроенный " + configuredText + " есть)" : " (настроенного " + configuredText + " нет)";
    ctx.shell.LogLine(line);
}

}  // namespace

void ActDeviceCheckExecute(StationContext& ctx)
{
    EnableAllActions(ctx.shell, false);
    ctx.shell.LogLine("===Проверка устройств====================");
    CheckParallelPort(ctx);
    CheckProgrammer(ctx);
    CheckNetController(ctx);
    CheckReceivers(ctx);
    EnableAllActions(ctx.shell, true);
}
