#pragma once
// The receiver's packets: every transfer, both ways, is one block of 64 bytes.
//
//   request  byte 0: request code; then its parameters; every unused byte 0
//   reply    byte 0: reply code; the further bytes as the code says
//
// Requests                             Reply accepted
//   0x19 identify                        0x1A identity: bytes 4..7 serial number, little-endian
//   0x11 write register (1: reg, 2: val) 0x02
//   0x1B read state                      0x1C state: byte 1 messages waiting, byte 2 state byte
//   0x21 read message                    0x22 message: byte 2 status, bytes 20..63 text (cp1251)
//   0x23 release message                 0x22 or 0x02
//   0x25 start reception                 0x02
//   0x29 stop                            0x02
//   0x31 read event                      0x32 event: byte 2 event code; 0x02: none waiting
//   0x69 clear                           0x02
// Any request may be answered 0x04 (error) with the error code in byte 2.
//
// State byte: bits 0..3 busy on the line, bit 4 an event waits, bit 7 an operation runs.
#include "platform/UpoTransport.h"

#include <array>
#include <cstdint>

using UpoPacket = std::array<std::uint8_t, kUpoPacketSize>;

namespace upo {

inline constexpr std::uint8_t kIdentify = 0x19;
inline constexpr std::uint8_t kWriteReg = 0x11;
inline constexpr std::uint8_t kReadState = 0x1B;
inline constexpr std::uint8_t kReadMessage = 0x21;
inline constexpr std::uint8_t kReleaseMessage = 0x23;
inline constexpr std::uint8_t kStartReceive = 0x25;
inline constexpr std::uint8_t kStop = 0x29;
inline constexpr std::uint8_t kReadEvent = 0x31;
inline constexpr std::uint8_t kClear = 0x69;

inline constexpr std::uint8_t kAck = 0x02;
inline constexpr std::uint8_t kError = 0x04;
inline constexpr std::uint8_t kIdentity = 0x1A;
inline constexpr std::uint8_t kState = 0x1C;
inline constexpr std::uint8_t kMessage = 0x22;
inline constexpr std::uint8_t kEvent = 0x32;

inline constexpr std::uint8_t kLineBusyBits = 0x0F;
inline constexpr std::uint8_t kEventWaiting = 0x10;
inline constexpr std::uint8_t kOperationRuns = 0x80;

inline constexpr std::size_t kMessageTextFirst = 20;  // bytes 20..63

}  // namespace upo
