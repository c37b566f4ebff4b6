#pragma once
#include <memory>
// The way to the telephone-message receivers: fixed packets of 64 bytes over USB.
//
// The receivers present are numbered 0, 1, 2, ... in the order the system lists them;
// Locate(index) names the one at that index and fails once the index is past the last,
// so a caller walks the indexes until Locate fails. Open takes such a name and gives a
// handle; every packet goes through that handle.
//
// Errors: every operation that fails returns false (or kInvalidHandle) and records the
// system error code with SetLastSystemError (platform/SystemError.h); LastErrorText is
// the operator's text for it. Nothing is raised here: the receiver link decides.
//
// Ownership: a handle is open from Open to Close; the caller closes every handle it
// opened. Nothing else about a receiver is kept between calls.
#include "platform/SystemError.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t kUpoPacketSize = 64;
inline constexpr std::size_t kUpoDevicePathSize = 512;

// Where a receiver is found, as a zero-terminated text (a USB bus and port chain on
// Linux); never longer than the buffer.
struct UpoDevicePath {
    std::array<char, kUpoDevicePathSize> text{};
};

class UpoTransport {
public:
    static constexpr std::intptr_t kNoHandle = -1;

    virtual ~UpoTransport() = default;

    // The receiver at the given index. False when there is none (the index is past the
    // last receiver present) or the system cannot say where it is.
    virtual bool Locate(std::size_t index, UpoDevicePath& path) = 0;
    // Opens the receiver for reading and writing packets; kNoHandle on failure.
    virtual std::intptr_t Open(const UpoDevicePath& path) = 0;
    // Returns at once: count 0 when no packet waits, 64 when one arrived.
    virtual bool Read(std::intptr_t handle, std::span<std::uint8_t, kUpoPacketSize> buffer, std::size_t& count) = 0;
    // Hands one packet to the receiver; count tells how many bytes went (0 or 64).
    virtual bool Write(std::intptr_t handle, std::span<const std::uint8_t, kUpoPacketSize> packet,
                       std::size_t& count) = 0;
    virtual void Close(std::intptr_t handle) = 0;

    // The system's text for the last error recorded on this thread.
    virtual std::string LastErrorText() const { return SystemErrorText(LastSystemError()); }
};

// A station without receivers: Locate never finds one, and records why (by default
// that nothing is attached; a system whose USB layer could not start gives its error).
class NoUpoTransport final : public UpoTransport {
public:
    explicit NoUpoTransport(int reason = 0) : reason_(reason) {}
    bool Locate(std::size_t, UpoDevicePath&) override;
    std::intptr_t Open(const UpoDevicePath&) override;
    bool Read(std::intptr_t, std::span<std::uint8_t, kUpoPacketSize>, std::size_t& count) override;
    bool Write(std::intptr_t, std::span<const std::uint8_t, kUpoPacketSize>, std::size_t& count) override;
    void Close(std::intptr_t) override {}

private:
    int reason_;
};

// The station's receivers on this platform: those the USB layer finds, or, when the
// layer cannot start, none, with the reason kept for the message test to show.
std::unique_ptr<UpoTransport> MakeStationUpoTransport();
