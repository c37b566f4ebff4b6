/*
 * Turns a stream of single bytes into programmer commands and their replies. Receive gathers bytes
 * until the command is complete, Execute carries it out, and Spoil may then damage the answer
 * before it is sent. Execute handles the programmer's own state itself and passes commands that
 * touch the chip to ExecuteMemory, which needs programming mode. The device code and the address
 * persist between commands, so the station has to set them before reading or writing memory.
 */
#include "VirtualProgrammer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kAck = 0x0D;
constexpr std::uint8_t kQuery = '?';
constexpr std::uint8_t kEscape = 0x1B;

// Total length of a command, letter included; 0 for a letter the programmer does not know.
std::size_t CommandLength(std::uint8_t letter)
{
    switch (letter) {
    case 'P': case 'x': case 'y': case 'L': case 's': case 'e': case 'R': case 'm': case 'd':
        return 1;
    case 'T': case 'B': case 'S': case 'c': case 'C': case 'D': case 'u':
        return 2;
    case 'A':
        return 3;
    case ':':
        return 4;
    case ';':
        return 5;
    default:
        return 0;
    }
}

// Relies on Execute having turned away unknown letters first: strchr also finds the terminating
// zero, so a byte 0x00 would match here.
bool NeedsProgrammingMode(std::uint8_t letter)
{
    return std::strchr("seRcCmdD:;", letter) != nullptr;
}

}  // namespace

// The chip is held by reference and the target by pointer, so both must outlive this object. The
// target may be null; the 'u' relay then answers 0xFF.
VirtualProgrammer::VirtualProgrammer(VirtualMcu& mcu, SpiTarget* target) : mcu_(mcu), target_(target) {}

void VirtualProgrammer::Receive(std::uint8_t byte, std::int64_t arrivalNs, std::vector<std::uint8_t>& reply)
{
    // ESC is dropped only between commands. Inside one it is data: 'c' followed by 0x1B loads the
    // byte 0x1B.
    if (pending_.empty() && byte == kEscape)
        return;
    pending_.push_back(byte);
    const std::size_t length = CommandLength(pending_.front());
    // An unknown letter has length 0 and goes straight on to be answered, so it never waits for
    // arguments.
    if (length != 0 && pending_.size() < length)
        return;
    ++commandCount_;
    log_.Add({pending_, arrivalNs});
    lastLength_ = std::min(pending_.size(), last_.size());
    std::copy_n(pending_.begin(), lastLength_, last_.begin());
    std::vector<std::uint8_t> answer;
    Execute(pending_, answer);
    // Faults touch only the answer; by now the chip has already carried out the command. Silence
    // comes after them, so fault rules keep counting down while nothing is sent.
    Spoil(pending_.front(), answer);
    if (!silent_)
        reply.insert(reply.end(), answer.begin(), answer.end());
    pending_.clear();
}

void VirtualProgrammer::Execute(const std::vector<std::uint8_t>& command, std::vector<std::uint8_t>& reply)
{
    const std::uint8_t letter = command[0];
    if (CommandLength(letter) == 0) {
        reply.push_back(kQuery);
        return;
    }
    if (NeedsProgrammingMode(letter)) {
        // The arguments were already collected, so the whole command gets one '?' and none of its
        // bytes is taken for a new letter.
        if (!programming_)
            reply.push_back(kQuery);
        else
            ExecuteMemory(command, reply);
        return;
    }
    switch (letter) {
    case 'T': deviceCode_ = command[1]; break;
    case 'P': programming_ = true; break;
    case 'B': pollingByte_ = command[1]; break;
    case 'L': programming_ = false; break;
    case 'x': indicator_ = true; break;
    case 'y': indicator_ = false; break;
    case 'A': address_ = static_cast<std::uint32_t>(command[1]) << 8 | command[2]; break;
    case 'S':
        if (command[1] == 'F')
            reply.insert(reply.end(), kVersionText, kVersionText + std::strlen(kVersionText));
        else
            reply.push_back(kQuery);
        return;
    case 'u':
        // In programming mode the chip is held in reset and its firmware does not run:
        // the byte reaches nobody, and MISO idles high.
        reply.push_back(target_ && !programming_ ? target_->Transfer(command[1]) : 0xFF);
        return;
    default: break;
    }
    reply.push_back(kAck);
}

void VirtualProgrammer::ExecuteMemory(const std::vector<std::uint8_t>& command, std::vector<std::uint8_t>& reply)
{
    const bool words = (deviceCode_ & 0x40) != 0;
    // Word address 0x0100 becomes byte position 0x0200; on a byte-addressed chip it stays 0x0100.
    // EEPROM commands use address_ unscaled.
    const std::size_t flashPosition = words ? 2 * std::size_t {address_} : address_;
    switch (command[0]) {
    case 's':
        reply.insert(reply.end(), {mcu_.Description().Signature[2], mcu_.Description().Signature[1],
                                   mcu_.Description().Signature[0]});
        return;
    case 'e': mcu_.ChipErase(); break;
    case 'R':
        if (words)
            reply.insert(reply.end(), {mcu_.ReadFlash(flashPosition + 1), mcu_.ReadFlash(flashPosition)});
        else
            reply.push_back(mcu_.ReadFlash(flashPosition));
        ++address_;
        return;
    // The address stays put so that a following 'C' fills the high byte of the same word.
    case 'c': mcu_.LoadFlash(flashPosition, command[1]); break;
    case 'C':
        mcu_.LoadFlash(words ? flashPosition + 1 : flashPosition, command[1]);
        ++address_;
        break;
    // Uses the address as it stands. Filling a 64-word page from word 0 with 'C' leaves it at 64,
    // in the next page, so the station must send 'A' again before 'm'.
    case 'm': mcu_.WritePage(flashPosition); break;
    case 'd': reply.push_back(mcu_.ReadEeprom(address_++)); return;
    case 'D': mcu_.WriteEeprom(address_++, command[1]); break;
    // The fourth byte is fixed at 0x00, and the chip's result goes out ahead of the ack; ';'
    // discards that result.
    case ':': reply.push_back(mcu_.Instruction(command[1], command[2], command[3], 0x00)); break;
    case ';': mcu_.Instruction(command[1], command[2], command[3], command[4]); break;
    default: break;
    }
    reply.push_back(kAck);
}

// At most one rule strikes a reply, the first in order of adding that is ready. With Skip 2 and
// Times 1, two matching commands pass, the third is spoiled and the rule is spent. Rules behind
// the one that strikes do not see the command, so their counts stay.
void VirtualProgrammer::Spoil(std::uint8_t letter, std::vector<std::uint8_t>& reply)
{
    for (ProgrammerFaultRule& rule : faults_) {
        if (rule.Command != 0 && rule.Command != letter)
            continue;
        if (rule.Skip > 0) {
            --rule.Skip;
            continue;
        }
        if (rule.Times == 0)
            continue;
        // A negative Times is never counted down, so such a rule goes on striking.
        if (rule.Times > 0)
            --rule.Times;
        if (reply.empty())
            return;
        switch (rule.Fault) {
        case ProgrammerFault::NoAnswer: reply.clear(); break;
        case ProgrammerFault::WrongByte:
            // The complement always differs from the true byte: 0x00 becomes 0xFF.
            reply.back() = reply.back() == kAck ? kQuery : static_cast<std::uint8_t>(~reply.back());
            break;
        case ProgrammerFault::ShortReply: reply.pop_back(); break;
        }
        return;
    }
}
