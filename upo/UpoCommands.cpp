// The exchange with the open receiver and its simple commands.
#include "UpoLink.h"

#include "core/HexText.h"
#include "platform/StationError.h"

namespace {

// An empty read is followed by a pause, the last one too, so a silent receiver costs about 250 ms
// plus the reads themselves.
constexpr int kReplyReads = 5;
constexpr std::uint32_t kReplyPauseMs = 50;

}  // namespace

// Request and reply must be different packets, because the reply is cleared before the request is
// written. Clearing also gives defined bytes to callers that pass an uninitialised packet.
void UpoLink::UpoCommand(const UpoPacket& request, UpoPacket& reply)
{
    reply.fill(0);
    // UpoWrite raises system failures itself; this branch is for a write that succeeded but moved
    // no bytes.
    if (!UpoWrite(state_.FUpoHandle, request))
        throw StationError("Ошибка записи команды в УПО");
    for (int read = 0; read < kReplyReads; ++read) {
        if (UpoRead(state_.FUpoHandle, reply)) {
            // The caller judges the code; an error reply is only told here.
            if (reply[0] == upo::kError)
                shell_.LogLine("Ошибка УПО: " + UpoErrorText(reply[2]));
            return;
        }
        clock_.Sleep(kReplyPauseMs);
    }
    throw StationError("Не получен ответ УПО");
}

// The default alsoAccepted of -1 can't equal a byte (0..255), so it means no second code. An error
// reply has already been logged by UpoCommand and then fails here with the caller's text.
void UpoLink::Expect(const UpoPacket& request, UpoPacket& reply, std::uint8_t accepted, const char* wrong,
                     int alsoAccepted)
{
    UpoCommand(request, reply);
    if (reply[0] != accepted && reply[0] != alsoAccepted)
        throw StationError(wrong);
}

void UpoLink::UpoWriteReg(std::uint8_t reg, std::uint8_t value)
{
    shell_.LogLine("Записываю в Reg" + std::to_string(reg) + ": " + HexByte(value) + "H");
    UpoPacket request = Request(upo::kWriteReg);
    request[1] = reg;
    request[2] = value;
    UpoPacket reply;
    Expect(request, reply, upo::kAck, "Неправильный ответ");
}

void UpoLink::UpoClear()
{
    shell_.LogLine("Очистка УПО");
    UpoPacket reply;
    Expect(Request(upo::kClear), reply, upo::kAck, "Неправильный ответ");
}

// The count and the state byte come from the same reply, so they belong to one moment. Both are
// left untaken if Expect throws.
std::uint8_t UpoLink::UpoReadState(std::uint8_t* pending)
{
    UpoPacket reply;
    Expect(Request(upo::kReadState), reply, upo::kState, "Неправильный ответ");
    if (pending)
        *pending = reply[1];
    return reply[2];
}

void UpoLink::UpoStartReceive()
{
    UpoPacket reply;
    Expect(Request(upo::kStartReceive), reply, upo::kAck, "Неправильный ответ УПО");
}

// Returns on the acknowledgement without polling the state; waiting for an operation to end is
// UpoWaitIdle's work.
void UpoLink::UpoStop()
{
    UpoPacket reply;
    Expect(Request(upo::kStop), reply, upo::kAck, "Неправильный ответ УПО");
}
