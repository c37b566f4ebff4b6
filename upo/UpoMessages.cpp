// The messages the receiver took from the line, its own events, and the wait for the
// end of its operation.
#include "UpoLink.h"

#include "core/Cp1251.h"
#include "platform/StationError.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::uint32_t kIdlePollMs = 50;
constexpr std::int64_t kNsPerMs = 1'000'000;

// The text of a message reply: bytes 20..63, up to the first zero.
std::string MessageText(const UpoPacket& reply)
{
    const auto first = reply.begin() + upo::kMessageTextFirst;
    const auto end = std::find(first, reply.end(), std::uint8_t {0});
    return Cp1251ToUtf8(std::span<const std::uint8_t>(first, end));
}

}  // namespace

// Each pass handles at most one event and one message. With two messages waiting and no events,
// passes one and two fetch them and pass three sees a count of 0 and returns.
int UpoLink::UpoReceiveMessages(int& state)
{
    int faulty = 0;
    for (int pass = 1;; ++pass) {
        std::uint8_t waiting = 0;
        std::uint8_t current = UpoReadState(&waiting);
        // Taken before the event is read, so it can still show the event bit. The sign carries bit
        // 7: 0x90 becomes -112, so a negative state means an operation runs.
        state = static_cast<std::int8_t>(current);
        if (current & upo::kEventWaiting) {
            UpoReadEvent();
            // Read again so that the exit test below sees whether another event is still waiting.
            current = UpoReadState();
        }
        if (waiting != 0) {
            UpoPacket reply;
            Expect(Request(upo::kReadMessage), reply, upo::kMessage, "Ошибка приема");
            if (reply[2] != 0) {
                shell_.LogLine("Ошибка приема: " + UpoErrorText(reply[2]));
                ++faulty;
            } else {
                shell_.LogLine("Принял  сообщение : " + MessageText(reply));
            }
            // A faulty message is released too, so the loop can move on to the next one.
            Expect(Request(upo::kReleaseMessage), reply, upo::kMessage, "Ошибка выполнения команды", upo::kAck);
        }
        if (waiting == 0 && (current & upo::kEventWaiting) == 0)
            return faulty;
        // Checked after the exit test, so a 1000th pass that finds nothing left still returns
        // normally.
        if (pass == kUpoReceiveLimit) {
            shell_.LogLine(kUpoEndlessMessages);
            throw StationError(kUpoEndlessMessages);
        }
    }
}

std::uint8_t UpoLink::UpoReadEvent()
{
    UpoPacket reply;
    UpoCommand(Request(upo::kReadEvent), reply);
    if (reply[0] == upo::kEvent) {
        shell_.LogLine("Собственное событие УОО " + UpoEventText(reply[2]));
        return reply[2];
    }
    // An acknowledgement means no event was waiting. Any other code, an error reply included,
    // throws.
    if (reply[0] == upo::kAck) {
        shell_.LogLine("Собственное событие УОО отсутствует");
        return 0;
    }
    throw StationError("Неправильный ответ УПО");
}

void UpoLink::UpoWaitIdle()
{
    shell_.LogLine("Жду завершения операции УПО...");
    const std::int64_t startNs = clock_.NowNs();
    for (;;) {
        const std::uint8_t current = UpoReadState();
        if (current & upo::kEventWaiting)
            UpoReadEvent();
        // Tested before the time limit, so a receiver found idle on a late poll still counts as
        // finished. An event seen on that last poll has already been read.
        if ((current & upo::kOperationRuns) == 0)
            return;
        if (clock_.NowNs() - startNs >= kUpoWaitIdleLimitMs * kNsPerMs) {
            shell_.LogLine(kUpoStaysBusy);
            throw StationError(kUpoStaysBusy);
        }
        // Sleeping between polls and then handling window messages keeps the program responsive
        // during a wait of up to a minute.
        clock_.Sleep(kIdlePollMs);
        shell_.ProcessMessages();
    }
}
