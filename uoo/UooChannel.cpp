/*
 * Carries a 16-bit command to the unit and a 16-bit status back, two bits per relayed byte.
 * UooCommand and UooAbort both go through UooExchange, which builds each phase from UooSpiSymbol
 * calls and closes it with SendEndMarks. A bad symbol comes back as a count, not an exception; the
 * phase loop answers it with Restart, which throws StationError once its limit is passed.
 */
#include "UooChannel.h"

#include "platform/StationError.h"
#include "programmer/AVRLoader.h"

#include <cstdlib>

namespace {

constexpr int kRelaysPerSymbol = 75;
// Lies above both kRelaysPerSymbol and kUooSymbolFailed, so it can't be mistaken for a relay
// count, and one comparison with kUooSymbolFailed catches a timeout (75) and a corrupted reply
// alike.
constexpr std::uint32_t kCorrupted = 250;
constexpr std::uint32_t kRestartPauseMs = 500;
constexpr std::uint8_t kEndMark = 0xAA;

bool ValidSymbol(std::uint8_t byte)
{
    return (byte & 0x3C) == 0x28;
}

// Meaningful only after ValidSymbol. For example 0x68 passes that test, but its top pair is 01 and
// its low pair 00, so it is corrupted.
bool Corrupted(std::uint8_t byte)
{
    return (byte >> 6) != (byte & 0x03);
}

int BaudRateOf(const std::string& text)
{
    // The list holds decimal rates only; anything else makes the opening fail.
    return std::atoi(text.c_str());
}

}  // namespace

std::uint32_t UooChannel::UooSpiSymbol(std::uint8_t symbol, std::uint8_t& reply)
{
    // The settings are read at every symbol, so the port and rate follow the dialog.
    const StationSettings settings = shell_.Settings();
    AVRLoader.SetPortName(settings.CmBCOM);
    AVRLoader.SetActive(true);
    AVRLoader.SetBaudRate(BaudRateOf(settings.CmBBaudRate));

    int relays = 0;
    for (; relays < kRelaysPerSymbol; ++relays) {
        reply = AVRLoader.SPI(symbol);
        if (ValidSymbol(reply)) {
            if (Corrupted(reply))
                return kCorrupted;  // the link stays open for the restart
            break;
        }
    }
    AVRLoader.SetActive(false);
    return static_cast<std::uint32_t>(relays);
}

bool UooChannel::SendEndMarks()
{
    for (int i = 0; i < 2; ++i) {
        std::uint8_t reply = 0;
        // A valid symbol is not enough here: 0x28 would pass UooSpiSymbol and still fail the
        // phase.
        if (UooSpiSymbol(kEndMark, reply) > kUooSymbolFailed || reply != kEndMark)
            return false;
    }
    return true;
}

void UooChannel::Restart(int& restarts)
{
    // The caller's counter covers both phases of one exchange, so restarts spent on sending leave
    // fewer for receiving. Ten failures sleep and retry; the eleventh throws.
    if (++restarts > kUooMaxRestarts) {
        // The test ends as a failure; the log says why before the message box does.
        shell_.LogLine(kUooNoAnswer);
        throw StationError(kUooNoAnswer);
    }
    clock_.Sleep(kRestartPauseMs);
}

std::uint32_t UooChannel::UooExchange(std::uint16_t command)
{
    int restarts = 0;

    // Send phase.
    for (;;) {
        bool sent = true;
        // Takes the pairs from bits 15..14 down to 1..0. Command 0x0900 goes out as 28 28 AA 69 28
        // 28 28 28.
        for (int shift = 14; shift >= 0 && sent; shift -= 2) {
            std::uint8_t reply = 0;
            sent = UooSpiSymbol(UooSymbolByte(command >> shift), reply) <= kUooSymbolFailed;
        }
        if (sent && SendEndMarks())
            break;
        Restart(restarts);
    }

    if (state_.FPumpMessages)
        shell_.ProcessMessages();

    // Receive phase; a failure reads the status again without resending the command.
    for (;;) {
        // Starts from zero at every retry, so pairs from a failed attempt don't mix into the new
        // word. Eight shifts by two fill 16 bits: a first reply of 0x69 followed by seven 0x28
        // gives 0x4000, which is kUooRunning.
        std::uint32_t status = 0;
        bool received = true;
        for (int i = 0; i < 8 && received; ++i) {
            std::uint8_t reply = 0;
            received = UooSpiSymbol(UooSymbolByte(0), reply) <= kUooSymbolFailed;
            status = (status << 2) | (reply & 0x03u);
        }
        if (received && SendEndMarks())
            return status;
        Restart(restarts);
    }
}

std::uint32_t UooChannel::UooCommand(std::uint16_t command, bool quiet)
{
    if (!quiet)
        shell_.LogLine("Посылаю команду " + HexWord(command));
    const std::uint32_t status = UooExchange(command);
    if (quiet)
        return status;

    // Done is tested before running, so a status with both bits set is reported as done.
    const std::uint32_t low = status & 0xFF;
    if (status & kUooDone)
        shell_.LogLine(low != 0 ? UooErrorText(low) : "Команда выполнена");
    else if (status & kUooRunning)
        shell_.LogLine("Выполняется команда " + HexByte(low) + "...");
    else
        shell_.LogLine("Ответ " + HexWord(status));
    return status;
}

std::uint32_t UooChannel::UooAbort(bool quiet)
{
    const std::uint32_t status = UooExchange(kUooAbortCommand);
    if ((status & 0xFF) == 0)
        throw StationError("Не могу прервать операцию УОО");
    if (!quiet)
        shell_.LogLine("Операция прекращена");
    return status;
}
