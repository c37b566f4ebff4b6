// Port I/O on Windows through a library with the DriverLINX Port I/O functions
// DlPortReadPortUchar and DlPortWritePortUchar, loaded when the driver is opened, so a
// station without the driver still starts far enough to tell the operator so.
//
// Two libraries offer them: DriverLINX's own DLPortIO.dll (a 32-bit library of the
// Windows NT era) and InpOut's 64-bit build, inpoutx64.dll, which exports the same two
// byte functions over its own driver. DLPortIO.dll is tried first, so a station that has
// a 64-bit one keeps it; then inpoutx64.dll. Each is looked for the way Windows looks
// for any library: the program's folder first, then the system's search path.
//
// A 64-bit program cannot load a 32-bit library (LoadLibrary answers ERROR_BAD_EXE_FORMAT).
// Owners meet exactly that with an old DLPortIO.dll copied beside the program, and "not
// found" would send them looking for a file they can see; so a 32-bit library is named.
#include "PortIo.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

using ReadPortUchar = UCHAR(WINAPI*)(ULONG port);
using WritePortUchar = void(WINAPI*)(ULONG port, UCHAR value);

// In the order they are tried.
constexpr const wchar_t* kLibraries[] = {L"DLPortIO.dll", L"inpoutx64.dll"};
constexpr const char* kLibraryNames[] = {"DLPortIO.dll", "inpoutx64.dll"};

// The machine a library file is built for, read from its PE header without running any
// of it (a data-file mapping loads a 32-bit library in a 64-bit program too); 0 when the
// file is not found or is no PE file.
WORD LibraryMachine(const wchar_t* name)
{
    const HMODULE data = ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!data)
        return 0;
    // A data-file module's handle is its view's address with the low bits set.
    const auto* view = reinterpret_cast<const unsigned char*>(reinterpret_cast<ULONG_PTR>(data) & ~ULONG_PTR{3});
    WORD machine = 0;
    MEMORY_BASIC_INFORMATION region{};
    if (::VirtualQuery(view, &region, sizeof region) == sizeof region) {
        const auto size = static_cast<std::size_t>(region.RegionSize -
                                                   (view - static_cast<const unsigned char*>(region.BaseAddress)));
        IMAGE_DOS_HEADER dos{};
        if (size >= sizeof dos) {
            std::memcpy(&dos, view, sizeof dos);
            const auto offset = static_cast<std::size_t>(dos.e_lfanew);
            if (dos.e_magic == IMAGE_DOS_SIGNATURE && dos.e_lfanew > 0 && offset + 4 + sizeof(IMAGE_FILE_HEADER) <= size &&
                std::memcmp(view + offset, "PE\0\0", 4) == 0) {
                IMAGE_FILE_HEADER header{};
                std::memcpy(&header, view + offset + 4, sizeof header);
                machine = header.Machine;
            }
        }
    }
    ::FreeLibrary(data);
    return machine;
}

class DlPortIo final : public PortIo {
public:
    ~DlPortIo() override { CloseDriver(); }

    void OpenDriver() override
    {
        if (library_)
            return;
        problem_.clear();
        std::string thirtyTwoBit;  // the first library found that is 32-bit
        for (std::size_t i = 0; i < std::size(kLibraries) && !library_; ++i) {
            if (Load(kLibraries[i])) {
                name_ = kLibraryNames[i];
            } else if (::GetLastError() == ERROR_BAD_EXE_FORMAT && thirtyTwoBit.empty() &&
                       LibraryMachine(kLibraries[i]) == IMAGE_FILE_MACHINE_I386) {
                thirtyTwoBit = kLibraryNames[i];
            }
        }
        if (!library_ && !thirtyTwoBit.empty())
            problem_ = "Драйвер ввода-вывода не найден: " + thirtyTwoBit +
                       " есть, но она 32-разрядная, а программе нужна 64-разрядная библиотека (inpoutx64.dll)";
    }

    bool ActiveHW() const override { return read_ && write_; }

    void CloseDriver() override
    {
        read_ = nullptr;
        write_ = nullptr;
        if (library_)
            ::FreeLibrary(library_);
        library_ = nullptr;
        name_.clear();
    }

    std::string DriverName() const override { return name_; }
    std::string DriverProblem() const override { return problem_; }

    std::uint8_t GetPortByte(std::uint16_t port) override { return read_ ? read_(port) : 0xFF; }

    void SetPortByte(std::uint16_t port, std::uint8_t value) override
    {
        if (write_)
            write_(port, value);
    }

private:
    // Loads the library and takes both functions from it; a library that lacks either is
    // let go again. The system's error of a failed load is left for the caller to read.
    bool Load(const wchar_t* library)
    {
        const HMODULE module = ::LoadLibraryW(library);
        if (!module)
            return false;
        const auto read = reinterpret_cast<ReadPortUchar>(
            reinterpret_cast<void*>(::GetProcAddress(module, "DlPortReadPortUchar")));
        const auto write = reinterpret_cast<WritePortUchar>(
            reinterpret_cast<void*>(::GetProcAddress(module, "DlPortWritePortUchar")));
        if (!read || !write) {
            ::FreeLibrary(module);
            ::SetLastError(ERROR_PROC_NOT_FOUND);
            return false;
        }
        library_ = module;
        read_ = read;
        write_ = write;
        return true;
    }

    HMODULE library_ = nullptr;
    ReadPortUchar read_ = nullptr;
    WritePortUchar write_ = nullptr;
    std::string name_;
    std::string problem_;
};

}  // namespace

std::unique_ptr<PortIo> MakeStationPortIo()
{
    return std::make_unique<DlPortIo>();
}
