#pragma once
// A TAVRLoader on the simulated programmer with an ATmega16, all on the virtual clock:
// the way the virtual station wires it, plus helpers to look at the traffic.
#include "platform/StationError.h"
#include "programmer/AVRLoader.h"
#include "sim/clock/VirtualClock.h"
#include "sim/link/VirtualSerialPort.h"
#include "sim/programmer/McuFromChipTable.h"
#include "sim/programmer/VirtualProgrammer.h"
#include "tests/support/StationErrorText.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kPort = "COM1";

struct ProgressCall {
    int Max;
    int Cur;
    bool operator==(const ProgressCall&) const = default;
};

class VirtualProgrammerLoader {
public:
    explicit VirtualProgrammerLoader(TChipType chip = ctMEGA16) : mcu(DescribeChip(chip))
    {
        ports.Attach(kPort, programmer);
        loader.SetPortName(kPort);
        loader.SetChipType(chip);
        loader.SetOnAVRProgress([this](TAVRLoader* sender, int max, int cur) {
            senders.push_back(sender);
            progress.push_back({max, cur});
        });
        TAVRLoader::LineSettings.BaudRate = 19200;  // shared by every instance
    }

    // Command letters received by the programmer, one character per command.
    std::string Letters() const
    {
        std::string letters;
        for (const auto& command : programmer.Commands())
            letters.push_back(static_cast<char>(command.Bytes[0]));
        return letters;
    }

    // Complete commands with the given letter.
    std::vector<std::vector<std::uint8_t>> CommandsOf(char letter) const
    {
        std::vector<std::vector<std::uint8_t>> found;
        for (const auto& command : programmer.Commands())
            if (command.Bytes[0] == static_cast<std::uint8_t>(letter))
                found.push_back(command.Bytes);
        return found;
    }

    // Arrival time of the n-th command with the given letter, in ms of virtual time.
    double ArrivalMs(char letter, std::size_t n = 0) const
    {
        for (const auto& command : programmer.Commands())
            if (command.Bytes[0] == static_cast<std::uint8_t>(letter) && n-- == 0)
                return static_cast<double>(command.AtNs) / 1e6;
        return -1;
    }

    VirtualClock clock;
    VirtualMcu mcu;
    EchoSpiTarget target;
    VirtualProgrammer programmer {mcu, &target};
    VirtualSerialPortFactory ports {clock};
    TAVRLoader loader {ports, clock};
    std::vector<ProgressCall> progress;
    std::vector<TAVRLoader*> senders;
    std::unique_ptr<SerialPort> heldElsewhere;  // another program holding the port
};

