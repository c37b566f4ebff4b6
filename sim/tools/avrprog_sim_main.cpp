// avrprog-sim: the simulated programmer with its microcontroller on a pseudo-terminal.
//
//   avrprog-sim [--chip MEGA16] [--port COMn] [--spi-answer 0xNN] [--silent]
//               [--fault KIND:LETTER[:SKIP[:TIMES]]]... [--vanish-after N]
//               [--unit] [--scenario FILE] [--resync-gap-ms N]
//
// Prints the terminal's path on the first line of standard output and serves until
// SIGINT or SIGTERM. --port COMn also links the station's ports folder entry for COMn
// to the terminal (removed again on exit), so the station opens it by that name; the
// name is taken as the station takes it ("com3" is COM3).
// KIND is noanswer, wrong or short; LETTER a command letter or "any".
// --vanish-after N tears the terminal down after N commands, as if the adapter was
// pulled out.
// --unit puts the simulated unit's test firmware on the SPI relay instead of the echo
// target; --scenario FILE (implies --unit) gives it the unit and fault lines of a
// scenario. The unit lives in real time here, as the station on the other end does.
// --resync-gap-ms N sets the pause after which the unit goes back to the start of its
// phase (default 200; 0: never). On a busy machine the system itself may pause the
// station that long, and a test that wants no such restarts sets it higher.
#include "platform/Clock.h"
#include "platform/SerialPortNames.h"
#include "platform/StationError.h"
#include "sim/link/PtyServer.h"
#include "sim/programmer/McuFromChipTable.h"
#include "sim/programmer/VirtualProgrammer.h"
#include "sim/scenario/Scenario.h"
#include "sim/unit/VirtualUnit.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> stopRequested {false};

void RequestStop(int)
{
    stopRequested = true;
}

std::optional<TChipType> ChipByName(const std::string& name)
{
    for (const auto& entry : ChipTypeNames)
        if (entry.Ordinal != ctUnknown && entry.Name == name)
            return entry.Ordinal;
    return std::nullopt;
}

std::optional<ProgrammerFaultRule> ParseFault(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 4)
        return std::nullopt;
    ProgrammerFaultRule rule;
    if (parts[0] == "noanswer")
        rule.Fault = ProgrammerFault::NoAnswer;
    else if (parts[0] == "wrong")
        rule.Fault = ProgrammerFault::WrongByte;
    else if (parts[0] == "short")
        rule.Fault = ProgrammerFault::ShortReply;
    else
        return std::nullopt;
    if (parts[1] == "any")
        rule.Command = 0;
    else if (parts[1].size() == 1)
        rule.Command = static_cast<std::uint8_t>(parts[1][0]);
    else
        return std::nullopt;
    if (parts.size() > 2)
        rule.Skip = std::atoi(parts[2].c_str());
    if (parts.size() > 3)
        rule.Times = std::atoi(parts[3].c_str());
    return rule;
}

// The name of the ports folder entry for a port name the station accepts ("COM3" for
// "com3"); empty for any other name.
std::string PortsFolderEntry(const std::string& port)
{
    if (port.empty() || port[0] == '/' || ResolveSerialPortPath(port).empty())
        return {};
    return "COM" + port.substr(3);
}

std::optional<std::int64_t> Milliseconds(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

int Usage()
{
    std::cerr << "usage: avrprog-sim [--chip MEGA16] [--port COMn] [--spi-answer 0xNN] [--silent]\n"
                 "                   [--fault noanswer|wrong|short:LETTER|any[:SKIP[:TIMES]]]... [--vanish-after N]\n"
                 "                   [--unit] [--scenario FILE] [--resync-gap-ms N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    TChipType chip = ctMEGA16;
    std::string port;
    std::vector<ProgrammerFaultRule> faults;
    EchoSpiTarget target;
    target.keep = false;  // nobody looks at what it got, and it serves for hours
    std::uint64_t vanishAfter = 0;
    bool withUnit = false;
    std::string scenarioPath;
    std::int64_t resyncGapNs = VirtualUnit::kResyncGapNs;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--silent") {
            faults.push_back({ProgrammerFault::NoAnswer, 0, 0, -1});
        } else if (option == "--chip" && hasValue) {
            const auto found = ChipByName(argv[++i]);
            if (!found)
                return Usage();
            chip = *found;
        } else if (option == "--port" && hasValue) {
            port = argv[++i];
        } else if (option == "--spi-answer" && hasValue) {
            target.answer = static_cast<std::uint8_t>(std::strtoul(argv[++i], nullptr, 0));
        } else if (option == "--fault" && hasValue) {
            const auto rule = ParseFault(argv[++i]);
            if (!rule)
                return Usage();
            faults.push_back(*rule);
        } else if (option == "--vanish-after" && hasValue) {
            vanishAfter = std::strtoull(argv[++i], nullptr, 10);
        } else if (option == "--unit") {
            withUnit = true;
        } else if (option == "--scenario" && hasValue) {
            withUnit = true;
            scenarioPath = argv[++i];
        } else if (option == "--resync-gap-ms" && hasValue) {
            const auto ms = Milliseconds(argv[++i]);
            if (!ms)
                return Usage();
            resyncGapNs = *ms * 1'000'000;
        } else {
            return Usage();
        }
    }

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // Only the unit's lines of a scenario (unit, fault) are used here: the operator's
        // answers and the choice of programmer belong to the station's side, and the chip
        // stays as avrprog-sim always starts it, factory-fresh.
        RealClock clock;
        std::unique_ptr<VirtualUnit> unit;
        if (withUnit) {
            const Scenario scenario = scenarioPath.empty() ? Scenario {} : LoadScenarioFile(scenarioPath);
            unit = std::make_unique<VirtualUnit>(clock, scenario.unit);
            unit->SetResyncGapNs(resyncGapNs);
            unit->SetKeepLog(false);  // it serves for hours, polled every few milliseconds
        }
        VirtualMcu mcu(DescribeChip(chip));
        VirtualProgrammer programmer(mcu, unit ? static_cast<SpiTarget*>(unit.get()) : &target);
        programmer.SetKeepLog(false);
        for (const auto& rule : faults)
            programmer.AddFault(rule);

        PtyServer server;
        std::filesystem::path link;
        if (!port.empty()) {
            const std::string entry = PortsFolderEntry(port);
            const std::string folder = SerialPortsFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
            if (entry.empty() || folder.empty()) {
                std::cerr << "avrprog-sim: " << port << " has no place in the ports folder\n";
                return 2;
            }
            link = folder + "/" + entry;
            std::filesystem::create_directories(link.parent_path());
            std::filesystem::remove(link);
            std::filesystem::create_symlink(server.SlavePath(), link);
        }
        std::cout << server.SlavePath() << std::endl;

        server.Run(programmer, stopRequested,
                   [&] { return vanishAfter == 0 || programmer.CommandCount() < vanishAfter; });
        server.Close();
        if (!link.empty())
            std::filesystem::remove(link);
        // After vanishing, stay until told to stop: the path is gone, the process is not.
        while (!stopRequested.load())
            usleep(100'000);
    } catch (const std::exception& error) {
        std::cerr << "avrprog-sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
