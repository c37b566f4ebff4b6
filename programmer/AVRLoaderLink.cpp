#include "AVRLoader.h"

#include "platform/StationError.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <array>
#include <cstddef>

SerialLineSettings TAVRLoader::LineSettings {19200, 8, SerialParity::None, 2};

// A read of n bytes ends when the line stays quiet for 100 ms between two bytes, and
// after 100 + 2 n ms in any case: a silent programmer costs about 102 ms per command.
const SerialTimeouts TAVRLoader::LineTimeouts {
    .ReadIntervalMs = 100,
    .ReadPerByteMs = 2,
    .ReadConstantMs = 100,
    .WritePerByteMs = 2,
    .WriteConstantMs = 50,
};

TAVRLoader::TAVRLoader(SerialPortFactory& ports, Clock& clock) : ports_(ports), clock_(clock) {}

TAVRLoader::~TAVRLoader()
{
    // Leaving programming mode can fail on a dead line; a destructor must not throw,
    // and the port is closed either way.
    try {
        SetActive(false);
    } catch (const std::exception&) {
        ClosePort();
    }
}

void TAVRLoader::ClosePort()
{
    FPortHandle.reset();
    FProgramming = false;
    FActive = false;
}

void TAVRLoader::SetActive(bool value)
{
    if (value == FActive)
        return;
    if (!value) {
        SetProgramming(false);
        FPortHandle.reset();
        FActive = false;
        return;
    }
    FPortHandle = ports_.Open(FPortName);
    if (!FPortHandle)
        ThrowLastError();
    const bool configured = FPortHandle->ApplySettings(LineSettings) && FPortHandle->SetDtr(false)
        && FPortHandle->SetRts(true) && FPortHandle->ApplyTimeouts(LineTimeouts);
    if (!configured) {
        FPortHandle.reset();
        ThrowLastError();
    }
    try {
        CheckFeatureLoaded();
    } catch (...) {
        FPortHandle.reset();
        throw;
    }
    FActive = true;
}

void TAVRLoader::SetPortName(const std::string& value)
{
    if (value == FPortName)
        return;
    SetActive(false);
    FPortName = value;
}

int TAVRLoader::GetBaudRate() const
{
    return static_cast<int>(LineSettings.BaudRate);
}

void TAVRLoader::SetBaudRate(int value)
{
    // Stored as the line takes it; a rate the line cannot run (a negative one too)
    // makes the next opening fail with the system's text.
    if (static_cast<std::uint32_t>(value) == LineSettings.BaudRate)
        return;
    SetActive(false);
    LineSettings.BaudRate = static_cast<std::uint32_t>(value);
}

bool TAVRLoader::ExecuteCmd(std::span<const std::uint8_t> command, std::span<std::uint8_t> reply, int pauseMs)
{
    if (!FPortHandle)
        throw StationError("Связь с программатором не установлена");
    std::size_t written = 0;
    if (!FPortHandle->Write(command, written))
        ThrowLastError();
    if (pauseMs > 0)
        clock_.Sleep(static_cast<std::uint32_t>(pauseMs));
    std::size_t received = 0;
    if (!FPortHandle->Read(reply, received))
        ThrowLastError();
    return received == reply.size();
}

bool TAVRLoader::ExecuteCmd(std::span<std::uint8_t> buffer, int commandLength, int replyLength, int pauseMs)
{
    const auto fits = [&](int length) { return length >= 0 && static_cast<std::size_t>(length) <= buffer.size(); };
    if (!fits(commandLength) || !fits(replyLength))
        throw StationError("Длина команды или ответа больше буфера");
    // The command is written out in full before the first reply byte lands in the
    // same buffer, so sharing it is safe.
    const std::span<const std::uint8_t> command = buffer.first(static_cast<std::size_t>(commandLength));
    return ExecuteCmd(command, buffer.first(static_cast<std::size_t>(replyLength)), pauseMs);
}

void TAVRLoader::ThrowLastError()
{
    throw StationError(SystemErrorText(LastSystemError()));
}

std::uint8_t TAVRLoader::SPI(std::uint8_t value)
{
    SetActive(true);
    std::array<std::uint8_t, 2> buffer {'u', value};
    if (!ExecuteCmd(buffer, 2, 1, 0))
        throw StationError("Нет ответа от программатора (SPI)");
    return buffer[0];
}

bool TAVRLoader::CommandAcknowledged(std::initializer_list<std::uint8_t> command, int pauseMs)
{
    std::array<std::uint8_t, 8> buffer {};
    std::copy(command.begin(), command.end(), buffer.begin());
    return ExecuteCmd(buffer, static_cast<int>(command.size()), 1, pauseMs) && buffer[0] == Ack;
}

void TAVRLoader::Recovering(Leave leave, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        // The operator reads this text: an out-of-memory or a system error in Russian.
        const std::string message = OperatorText(error);
        if (leave == Leave::BySending)
            SetProgramming(false);  // a failure here propagates its own text; it closed the link
        else
            FProgramming = false;
        SetActive(false);
        throw StationError(message);
    }
}
