#include "AVRLoader.h"

#include "platform/StationError.h"
#include "programmer/ChipTable.h"

#include <array>
#include <cstdio>

void TAVRLoader::SetProgramming(bool value)
{
    if (value == FProgramming)
        return;
    Recovering(Leave::ByClearing, [&] {
        SetActive(true);
        if (value) {
            // Bit 4 of the device byte tells the programmer the target's supply.
            const auto device = static_cast<std::uint8_t>((FDeviceCode & ~0x10) | (FUccType == ut5v ? 0x10 : 0x00));
            const std::uint8_t polling = ChipPollingByte(FChipTable, FSection);
            if (!CommandAcknowledged({'T', device}, 0))
                throw StationError("Нет ответа от программатора (установка типа)");
            if (!CommandAcknowledged({'P'}, 500))
                throw StationError("Нет ответа от программатора  (вход в программирование)");
            if (!CommandAcknowledged({'B', polling}, 500))
                throw StationError("Нет ответа от программатора  (загрузка байта полинга)");
            if (!CommandAcknowledged({'x'}, 0))
                throw StationError("Нет ответа от программатора (индикация)");
            FProgramming = true;
        } else {
            // Whatever the programmer answers, the station is done with the chip.
            CommandAcknowledged({'L'}, 500);
            CommandAcknowledged({'y'}, 0);
            FProgramming = false;
        }
    });
}

void TAVRLoader::SetUccType(TUccType value)
{
    if (value == FUccType)
        return;
    SetProgramming(false);
    FUccType = value;
}

void TAVRLoader::SetEraseBeforeWrite(bool value)
{
    if (value == FEraseBeforeWrite)
        return;
    SetProgramming(false);
    FEraseBeforeWrite = value;
}

std::string TAVRLoader::GetVersion()
{
    std::string version;
    Recovering(Leave::ByClearing, [&] {
        // The reply area is not the command buffer: a first byte still zero after the
        // read is how a missing answer shows.
        std::array<std::uint8_t, 50> buffer {};
        SetActive(true);
        static constexpr std::array<std::uint8_t, 2> command {'S', 'F'};
        // The text has no fixed length: the read ends when the line goes quiet.
        ExecuteCmd(command, buffer, 0);
        if (buffer[0] == 0)
            throw StationError("Нет ответа от программатора (Чтение версии)");
        for (const std::uint8_t byte : buffer) {
            if (byte == 0)
                break;
            version.push_back(static_cast<char>(byte));
        }
    });
    return version;
}

std::string TAVRLoader::GetSignatureReal()
{
    if (!FActive || FIgnoreSignature)
        return {};
    std::string signature;
    Recovering(Leave::ByClearing, [&] {
        const bool wasProgramming = FProgramming;
        SetProgramming(true);
        std::array<std::uint8_t, 3> buffer {'s'};
        if (!ExecuteCmd(buffer, 1, 3, 0))
            throw StationError("Нет ответа от программатора (чтение сигнатуры)");
        // The programmer sends byte 2 first; the text starts with byte 0.
        char text[7];
        std::snprintf(text, sizeof text, "%02X%02X%02X", buffer[2], buffer[1], buffer[0]);
        signature = text;
        SetProgramming(wasProgramming);
    });
    return signature;
}

void TAVRLoader::CheckSignature()
{
    if (FIgnoreSignature)
        return;
    if (GetSignatureReal() != GetSignatureTemplate())
        throw StationError("Тип микросхемы указан неверно");
}
