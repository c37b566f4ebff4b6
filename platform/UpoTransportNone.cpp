/*
 * Stands in where no receiver can be reached: looking for one, opening, reading and writing all
 * fail, each leaving a system error for the caller.
 */
#include "UpoTransport.h"

#include <cerrno>

bool NoUpoTransport::Locate(std::size_t, UpoDevicePath&)
{
    // A nonzero reason_ is reported; zero falls back to ENODEV.
    SetLastSystemError(reason_ != 0 ? reason_ : SystemErrorFromErrno(ENODEV));
    return false;
}

std::intptr_t NoUpoTransport::Open(const UpoDevicePath&)
{
    SetLastSystemError(SystemErrorFromErrno(ENODEV));
    return kNoHandle;
}

bool NoUpoTransport::Read(std::intptr_t, std::span<std::uint8_t, kUpoPacketSize>, std::size_t& count)
{
    count = 0;
    SetLastSystemError(SystemErrorFromErrno(EBADF));
    return false;
}

bool NoUpoTransport::Write(std::intptr_t, std::span<const std::uint8_t, kUpoPacketSize>, std::size_t& count)
{
    count = 0;
    SetLastSystemError(SystemErrorFromErrno(EBADF));
    return false;
}
