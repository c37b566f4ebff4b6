// Port I/O on Windows through the DriverLINX Port I/O driver's library DLPortIO.dll,
// loaded when the driver is opened: a station without the driver still starts far
// enough to tell the operator that it is missing.
#include "PortIo.h"

#include <windows.h>

namespace {

using ReadPortUchar = UCHAR(WINAPI*)(ULONG port);
using WritePortUchar = void(WINAPI*)(ULONG port, UCHAR value);

class DlPortIo final : public PortIo {
public:
    ~DlPortIo() override { CloseDriver(); }

    void OpenDriver() override
    {
        if (library_)
            return;
        library_ = ::LoadLibraryW(L"DLPortIO.dll");
        if (!library_)
            return;
        read_ = reinterpret_cast<ReadPortUchar>(
            reinterpret_cast<void*>(::GetProcAddress(library_, "DlPortReadPortUchar")));
        write_ = reinterpret_cast<WritePortUchar>(
            reinterpret_cast<void*>(::GetProcAddress(library_, "DlPortWritePortUchar")));
        if (!read_ || !write_)
            CloseDriver();
    }

    bool ActiveHW() const override { return read_ && write_; }

    void CloseDriver() override
    {
        read_ = nullptr;
        write_ = nullptr;
        if (library_)
            ::FreeLibrary(library_);
        library_ = nullptr;
    }

    std::uint8_t GetPortByte(std::uint16_t port) override { return read_ ? read_(port) : 0xFF; }

    void SetPortByte(std::uint16_t port, std::uint8_t value) override
    {
        if (write_)
            write_(port, value);
    }

private:
    HMODULE library_ = nullptr;
    ReadPortUchar read_ = nullptr;
    WritePortUchar write_ = nullptr;
};

}  // namespace

std::unique_ptr<PortIo> MakeStationPortIo()
{
    return std::make_unique<DlPortIo>();
}
