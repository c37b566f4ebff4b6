// The real station's port driver on Windows, end to end: testpn420.exe started in a
// folder of its own with the recording stand-in library (PortIoRecorder.cpp) beside it
// under the driver libraries' names, running the device check unattended. Each case is
// one program run; what reached the "port" is read back from the recording.
//
// Under wine only: the program writes its settings into the user's registry, which under
// wine belongs to the test run's prefix (scripts/windows).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

Lines ReadLines(const fs::path& path)
{
    Lines lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The library files a case puts beside the program, by the name they get there.
enum class Library { Full, ReadOnly, ThirtyTwoBit };

// The headers of a 32-bit Windows library (x86, PE32), no code behind them: all a 64-bit
// program gets to see of one before the system refuses to load it.
void WriteThirtyTwoBitLibrary(const fs::path& path)
{
    std::vector<unsigned char> bytes(0x200, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;  // e_lfanew
    const unsigned char pe[] = {'P', 'E', 0, 0,
                                0x4C, 0x01,  // Machine: IMAGE_FILE_MACHINE_I386
                                0, 0,        // no sections
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0xE0, 0,     // size of the optional header
                                0x02, 0x21,  // executable, 32-bit machine, DLL
                                0x0B, 0x01};  // optional header: PE32
    std::copy(std::begin(pe), std::end(pe), bytes.begin() + 0x40);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

void PutLibrary(const fs::path& folder, const char* name, Library library)
{
    const fs::path target = folder / name;
    switch (library) {
    case Library::Full:
        fs::copy_file(PORTIO_RECORDER, target);
        break;
    case Library::ReadOnly:
        fs::copy_file(PORTIO_RECORDER_READ_ONLY, target);
        break;
    case Library::ThirtyTwoBit:
        WriteThirtyTwoBitLibrary(target);
        break;
    }
}

struct ProgramRun {
    DWORD exitCode = STILL_ACTIVE;
    Lines log;
    Lines ports;  // the recorded accesses
};

void ClearStoredSettings()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kelvorn\\TestPN420");
}

// testpn420.exe copied into `folder` and started there on the real station, with its data
// folder and the recording inside `folder`.
ProgramRun RunDeviceCheck(const fs::path& folder)
{
    const fs::path program = folder / "testpn420.exe";
    fs::copy_file(TESTPN420_EXE, program);
    const fs::path log = folder / "station.log";
    const fs::path record = folder / "ports.txt";
    ::SetEnvironmentVariableW(L"TESTPN_PORT_RECORD", record.wstring().c_str());
    ::SetEnvironmentVariableW(L"TESTPN_DATA_FOLDER", (folder / L"data").wstring().c_str());
    ::SetEnvironmentVariableW(L"QT_QPA_PLATFORM", L"offscreen");
    std::wstring command = L"\"" + program.wstring() + L"\" --run ActDeviceCheck --log-file \"" + log.wstring() + L"\"";

    ProgramRun run;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.wstring().c_str(), &startup, &process)) {
        ADD_FAILURE() << "testpn420.exe did not start: error " << ::GetLastError();
        return run;
    }
    if (::WaitForSingleObject(process.hProcess, 120'000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 99);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ADD_FAILURE() << "testpn420.exe did not end within two minutes";
    }
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    run.log = ReadLines(log);
    run.ports = ReadLines(record);
    return run;
}

fs::path CaseFolder(const std::string& name)
{
    wchar_t base[MAX_PATH + 1] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"TEST_TMPDIR", base, MAX_PATH + 1);
    fs::path folder = (length > 0 && length <= MAX_PATH ? fs::path(base) : fs::temp_directory_path()) /
                      ("port-driver-" + name);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    return folder;
}

bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const Lines& lines)
{
    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << '\n';
    return out.str();
}

// The stand's idle state as the start-up writes it (Stand::StandInit at 378), every read
// answered 7F by the recording library: data and control cleared, then each bit changed
// by reading its register and writing it back.
const Lines kStandIdle = {
    "W 378 00", "W 37A 00",              // data, control
    "R 37A 7F", "W 37A 7F",              // control: sensor loop 3 (active low) off
    "R 37A 7F", "W 37A 7E",              // control: NetClock low
    "R 378 7F", "W 378 7F",              // data: NetData high
    "R 378 7F", "W 378 6F",              // data: attenuation off
};

const std::string kNoDriver = "[Ошибка] Драйвер ввода-вывода не найден";
const std::string kThirtyTwoBit = "[Ошибка] Драйвер ввода-вывода не найден: DLPortIO.dll есть, но она 32-разрядная, "
                                  "а программе нужна 64-разрядная библиотека (inpoutx64.dll)";

TEST(PortDriverLibrary, TheProgramFindsItsDriverLibraryAndDrivesTheStandThroughIt)
{
    if (!UnderWine())
        GTEST_SKIP() << "the program would write into this user's own settings";
    const struct {
        const char* name;
        std::vector<std::pair<const char*, Library>> libraries;
        const char* lptLine;  // empty: the driver is not found, and the start-up says so
        std::string box;
    } cases[] = {
        {"dlportio", {{"DLPortIO.dll", Library::Full}}, "Порт LPT 378: есть (DLPortIO.dll)", {}},
        {"inpout", {{"inpoutx64.dll", Library::Full}}, "Порт LPT 378: есть (inpoutx64.dll)", {}},
        {"dlportio-without-write",
         {{"DLPortIO.dll", Library::ReadOnly}, {"inpoutx64.dll", Library::Full}},
         "Порт LPT 378: есть (inpoutx64.dll)", {}},
        {"dlportio-32-bit-and-inpout",
         {{"DLPortIO.dll", Library::ThirtyTwoBit}, {"inpoutx64.dll", Library::Full}},
         "Порт LPT 378: есть (inpoutx64.dll)", {}},
        {"dlportio-32-bit", {{"DLPortIO.dll", Library::ThirtyTwoBit}}, "", kThirtyTwoBit},
        {"dlportio-32-bit-and-inpout-without-write",
         {{"DLPortIO.dll", Library::ThirtyTwoBit}, {"inpoutx64.dll", Library::ReadOnly}}, "", kThirtyTwoBit},
        {"none", {}, "", kNoDriver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = CaseFolder(c.name);
        for (const auto& [name, library] : c.libraries)
            PutLibrary(folder, name, library);
        ClearStoredSettings();
        const ProgramRun run = RunDeviceCheck(folder);
        SCOPED_TRACE("log:\n" + Joined(run.log));
        if (*c.lptLine == '\0') {
            EXPECT_EQ(run.exitCode, 1u);
            EXPECT_TRUE(Contains(run.log, c.box));
            EXPECT_TRUE(run.ports.empty()) << Joined(run.ports);
            continue;
        }
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(Contains(run.log, c.lptLine));
        ASSERT_GT(run.ports.size(), kStandIdle.size()) << Joined(run.ports);
        EXPECT_EQ(Lines(run.ports.begin(), run.ports.begin() + static_cast<std::ptrdiff_t>(kStandIdle.size())),
                  kStandIdle);
        // The device check asks the network controller for its version: the reply line
        // is read on the status register, and at 7F it never acknowledges.
        const Lines check(run.ports.begin() + static_cast<std::ptrdiff_t>(kStandIdle.size()), run.ports.end());
        EXPECT_TRUE(Contains(check, "R 379 7F")) << Joined(check);
        EXPECT_TRUE(Contains(run.log, "Сетевой контроллер: Ошибка чтения версии сетевого контроллера"));
    }
    ClearStoredSettings();
}

}  // namespace
