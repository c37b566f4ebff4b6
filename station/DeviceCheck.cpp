#include "DeviceCheck.h"

#include "core/LptAddress.h"
#include "core/Settings.h"
#include "core/ShellOps.h"
#include "platform/StationError.h"
#include "programmer/AVRLoader.h"
#include "stand/NetController.h"
#include "stand/Stand.h"
#include "upo/UpoLink.h"
#include "upo/UpoNumberText.h"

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
    else if (const std::string library = ctx.stand.StandDriverName(); !library.empty())
        ctx.shell.LogLine("Порт LPT " + address + ": есть (" + library + ")");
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
        // The journal names the programmer by this answer from now on.
        ctx.memory.programmerId = version;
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

// The number the station looks for when it opens the receiver, and, where that is not
// simply the number typed, what it made of the text: an empty text, one that is no
// number or one beyond the 32-bit range all look for 0, and a negative number looks for
// the serial number of the same 32 bits.
struct ConfiguredReceiver {
    std::uint32_t number;
    std::string note;  // empty when the text is that number
};

ConfiguredReceiver ReadConfiguredReceiver(const std::string& edRQNum)
{
    using Kind = UpoNumberText::Kind;
    // The receiver link reads the same text the same way: what is told here is what it
    // looks for.
    const UpoNumberText read = ReadUpoNumberText(edRQNum);
    const auto number = static_cast<std::uint32_t>(read.value);
    const std::string text = TrimBlanks(edRQNum);
    switch (read.kind) {
    case Kind::Empty:
        return {number, "номер в параметрах не задан"};
    case Kind::NotANumber:
        return {number, "«" + text + "» в параметрах не число"};
    case Kind::AboveRange:
        return {number, "«" + text + "» в параметрах больше 2147483647"};
    case Kind::BelowRange:
        return {number, "«" + text + "» в параметрах меньше -2147483648"};
    case Kind::Number:
        break;
    }
    if (read.value < 0)
        return {number, "в параметрах «" + text + "»"};
    return {number, {}};
}

// The receivers present by their serial numbers, and whether the configured one is among
// them. Each is asked only its number; nothing reaches the unit.
void CheckReceivers(StationContext& ctx)
{
    const ConfiguredReceiver configured = ReadConfiguredReceiver(ctx.shell.Settings().EdRQNum);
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
        found = found || numbers[i] == configured.number;
    }
    const std::string number = std::to_string(configured.number);
    line += found ? " (настроенный " + number + " есть" : " (настроенного " + number + " нет";
    if (!configured.note.empty())
        line += "; " + configured.note;
    ctx.shell.LogLine(line + ")");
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
