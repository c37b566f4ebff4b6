/*
 * Drives the network controller bit by bit and builds the word-level operations on top. Frames
 * pass through NetExchange, which checks the lengths and retries; Attempt plays one frame on the
 * lines through SendByte and ReceiveByte. NetExchange reports failure as false, which NetProbe
 * passes on and the other operations turn into a StationError. NetSend and NetRequest both hand a
 * word over with Transmit and then poll the status, and NetRequest fetches the answer through
 * NetReceive.
 */
#include "NetController.h"

#include "platform/StationError.h"

#include <array>
#include <string>

using namespace StandBits;

namespace {

constexpr std::array<std::uint8_t, 1> kReadVersion {0x12};
constexpr std::array<std::uint8_t, 1> kReadStatus {0x22};
// Length 4 with one byte sent leaves 4 - 1 = 3 reply bytes, the size of the answer array in
// NetReceive.
constexpr std::array<std::uint8_t, 1> kReadWord {0x44};
constexpr std::array<std::uint8_t, 1> kReset {0x91};
constexpr std::array<std::uint8_t, 3> kConfiguration {0xB3, 0x71, 0x05};
constexpr std::array<std::uint8_t, 2> kAcknowledge {0xC2, 0x00};

[[noreturn]] void Raise(const char* text)
{
    throw StationError(text);
}

}  // namespace

void NetController::SendByte(std::uint8_t byte)
{
    // Lowest bit first: 0x12 goes out as 0, 1, 0, 0, 1, 0, 0, 0.
    for (int bit = 0; bit < 8; ++bit) {
        if ((byte >> bit) & 1)
            stand_.LptSetBits(kData, kNetData);
        else
            stand_.LptClearBits(kData, kNetData);
        // The data line gets a full wait to settle before the clock rises, and it changes again
        // only after the clock has fallen.
        stand_.Delay100us();
        stand_.LptSetBits(kControl, kNetClock);
        stand_.Delay100us();
        stand_.LptClearBits(kControl, kNetClock);
    }
}

std::uint8_t NetController::ReceiveByte()
{
    // The first bit in ends as bit 0.
    std::uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
        stand_.LptSetBits(kControl, kNetClock);
        stand_.Delay100us();
        // Shifting before the new bit enters at the top gives the first bit seven shifts: high
        // first and low after that ends as 0x01.
        byte = static_cast<std::uint8_t>(byte >> 1);
        if (stand_.LptRead(kStatus) & kNetReply)
            byte |= 0x80;
        stand_.LptClearBits(kControl, kNetClock);
        stand_.Delay100us();
    }
    return byte;
}

bool NetController::Attempt(std::span<const std::uint8_t> frame, std::span<std::uint8_t> reply,
                            std::size_t sendCount)
{
    // NetExchange has made sure that this is not below sendCount; otherwise the unsigned
    // subtraction below would wrap to a huge count.
    const std::size_t total = frame[0] & 0x0F;
    for (std::size_t i = 0; i < sendCount; ++i)
        SendByte(frame[i]);
    stand_.LptSetBits(kData, kNetData);
    stand_.Delay100us();

    // Every announced byte is clocked in, even one the caller has no room for, so that the next
    // pulse is the acknowledge and not a leftover reply bit.
    for (std::size_t i = 0; i < total - sendCount; ++i) {
        const std::uint8_t byte = ReceiveByte();
        if (i < reply.size())
            reply[i] = byte;
    }

    stand_.LptSetBits(kControl, kNetClock);
    stand_.Delay100us();
    const bool acknowledged = (stand_.LptRead(kStatus) & kNetReply) == 0;
    stand_.LptClearBits(kControl, kNetClock);

    // The controller needs this quiet time after every frame, answered or not.
    for (int i = 0; i < kFramePauseDelays; ++i)
        stand_.Delay100us();
    return acknowledged;
}

bool NetController::NetExchange(std::span<const std::uint8_t> frame, std::span<std::uint8_t> reply,
                                std::size_t sendCount)
{
    // Both checks guard the reads of frame[0] and of the first sendCount bytes.
    if (frame.empty() || sendCount > frame.size())
        return false;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The clock must start low, or the first set of the line would make no rising edge.
        stand_.LptClearBits(kControl, kNetClock);
        // A frame that claims fewer bytes than it sends cannot be right; trying it again
        // would not make it so.
        if ((frame[0] & 0x0F) < sendCount)
            return false;
        if (Attempt(frame, reply, sendCount))
            return true;
        // The pause follows the second failure too, so a failed exchange also keeps the caller's
        // next frame away.
        clock_.Sleep(kRetryPauseMs);
    }
    return false;
}

bool NetController::NetProbe()
{
    std::array<std::uint8_t, 1> version {};
    return NetExchange(kReadVersion, version, kReadVersion.size());
}

void NetController::NetReadVersion()
{
    std::array<std::uint8_t, 1> version {};
    if (!NetExchange(kReadVersion, version, kReadVersion.size()))
        Raise("Ошибка чтения версии сетевого контроллера");
    // The cast makes the byte signed: 0xFF is logged as -1.
    shell_.LogLine("Версия сетевого контроллера " + std::to_string(static_cast<std::int8_t>(version[0])));
}

void NetController::NetInit()
{
    if (!NetExchange(kReset, {}, kReset.size()))
        Raise("Ошибка при сбросе сетевого контроллера");
    clock_.Sleep(100);
    if (!NetExchange(kConfiguration, {}, kConfiguration.size()))
        Raise("Ошибка записи конфигурации в сетевой контроллер");
    shell_.LogLine("Сетевой контроллер настроен");
}

std::uint8_t NetController::NetReadStatus()
{
    std::array<std::uint8_t, 1> status {};
    if (!NetExchange(kReadStatus, status, kReadStatus.size()))
        Raise("Ошибка чтения состояния сетевого контроллера");
    return status[0];
}

void NetController::Transmit(std::uint16_t word)
{
    // The length nibble 4 equals the bytes sent, so no reply follows. The word 0x1234 goes out as
    // D4 6F 34 12.
    const std::array<std::uint8_t, 4> frame {0xD4, 0x6F, static_cast<std::uint8_t>(word & 0xFF),
                                             static_cast<std::uint8_t>(word >> 8)};
    if (!NetExchange(frame, {}, frame.size()))
        Raise("Ошибка при передаче данных в сетевой контроллер");
}

void NetController::PollPause()
{
    clock_.Sleep(kPollPauseMs);
    if (state_.FPumpMessages)
        shell_.ProcessMessages();
}

void NetController::NetSend(std::uint16_t word)
{
    Transmit(word);
    // A word still going out after the last poll is no error: the next one waits its turn
    // in the controller.
    for (int poll = 0; poll < kSendPolls; ++poll) {
        // The pause comes before each status read, so the pauses add up to at most 12 * 50 = 600
        // ms.
        PollPause();
        if ((NetReadStatus() & kNetTxBusy) == 0)
            return;
    }
}

std::uint16_t NetController::NetRequest(std::uint16_t word)
{
    Transmit(word);
    for (int poll = 0; poll < kRequestPolls; ++poll) {
        PollPause();
        if (NetReadStatus() & kNetRxReady)
            return NetReceive();
    }
    // The callers cannot tell a reply of 0 from none, and count both as lost.
    return 0;
}

std::uint16_t NetController::NetReceive()
{
    std::array<std::uint8_t, 3> answer {};
    if (!NetExchange(kReadWord, answer, kReadWord.size()))
        Raise("Ошибка при приеме данных из сетевого контроллера");
    // A word of another length is not the unit's answer; it is left unacknowledged.
    if (answer[0] != 1)
        Raise("Неправильная длина ответа УОО");
    // The bytes 01 34 12 give 0x1234.
    const auto word = static_cast<std::uint16_t>(answer[1] | (answer[2] << 8));
    // If the acknowledge fails, this raises and the caller never gets the word already read.
    NetAcknowledge();
    return word;
}

void NetController::NetAcknowledge()
{
    if (!NetExchange(kAcknowledge, {}, kAcknowledge.size()))
        Raise("Ошибка подтверждения приема из сетевого контроллера");
}
