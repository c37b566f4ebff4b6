// The Windows platform layer: the system's texts, files with Cyrillic names, the data
// that must never be read as the C library's codes, and the port driver's absence.
#include "firmware/EepromBackup.h"
#include "platform/DataFolder.h"
#include "platform/PortIo.h"
#include "platform/RegularFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#include "platform/UpoTransport.h"
#include "platform/Utf8Path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

// Gives the reason for a refusal, or "read" if the file was accepted, a word that matches none of
// the expected reasons.
std::string Refusal(const std::string& path, std::size_t limit = 1024)
{
    try {
        ReadRegularFile(path, limit);
    } catch (const StationError& e) {
        return e.what();
    }
    return "read";
}

struct Win32Files : ::testing::Test {
    // A Cyrillic folder name, as an operator's own folders often have.
    std::string folder = Utf8FromPath(fs::path(::testing::TempDir()) / PathFromUtf8("Прошивки УОО"));

    Win32Files()
    {
        // Paths are kept as UTF-8 and converted at each use. An fs::path built straight from the
        // narrow string would be decoded by the system's code page and could garble the Cyrillic
        // letters.
        fs::remove_all(PathFromUtf8(folder));
        fs::create_directories(PathFromUtf8(folder));
    }
    ~Win32Files() override { fs::remove_all(PathFromUtf8(folder)); }
};

TEST(Win32SystemError, TextsAreTheSystemsOwnWithoutLineEndAndCodesOutsideReadAsNumbers)
{
    // The wording depends on the language of Windows, so only its form is checked. System messages
    // end with a line break, which must be cut off for the text to fit into a sentence or a
    // dialog.
    const std::string notFound = SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(notFound.empty());
    EXPECT_NE(notFound.back(), '\n');
    EXPECT_NE(notFound.back(), '\r');
    // Two known codes must differ, which a single catch-all text would not achieve.
    EXPECT_NE(notFound, SystemErrorText(ERROR_ACCESS_DENIED));
    // The system has no message for this code, so the fallback shows it in decimal: 0x2FFFFFFF is
    // 805306367.
    EXPECT_EQ(SystemErrorText(0x2FFFFFFF), "Системная ошибка с кодом 805306367.");
}

TEST(Win32SystemError, TheCLibrarysCodesAreTranslatedNotReadAsWindowsCodes)
{
    // errno 13 (EACCES) read as a Windows code would be ERROR_INVALID_DATA.
    const struct {
        int errnoValue;
        int code;
    } cases[] = {{ENOENT, ERROR_FILE_NOT_FOUND}, {EACCES, ERROR_ACCESS_DENIED}, {EEXIST, ERROR_FILE_EXISTS},
                 {ENOSPC, ERROR_DISK_FULL},      {EIO, ERROR_IO_DEVICE},         {EBUSY, ERROR_SHARING_VIOLATION}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ(SystemErrorFromErrno(c.errnoValue), c.code);
    }
    // An error made from std::errc carries the generic category, so its number is an errno and has
    // to be translated first.
    const std::system_error generic(std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(OperatorText(generic), SystemErrorText(ERROR_ACCESS_DENIED));
    // In the system category the number is already a Windows code and must be used as it is.
    const std::system_error system(std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()));
    EXPECT_EQ(OperatorText(system), SystemErrorText(ERROR_FILE_NOT_FOUND));
}

TEST_F(Win32Files, AFileWithACyrillicNameIsReadAndOtherNamesAreRefusedWithTheirReason)
{
    const std::string file = folder + "\\Пробник 20.hex";
    std::ofstream(PathFromUtf8(file), std::ios::binary) << ":00000001FF\r\n";
    EXPECT_EQ(ReadRegularFile(file, 100), ":00000001FF\r\n");

    const std::string device = "Указанный путь ведет к устройству или каналу, а не к файлу.";
    // The test creates no such pipe and does not need a COM1 in the machine, yet both rows expect
    // the text for devices, not the one for a missing file. The last row is the file written
    // above: 13 bytes against the limit of 4 passed in the loop.
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder + "\\нет такого.hex", SystemErrorText(ERROR_FILE_NOT_FOUND)},
        {"", SystemErrorText(ERROR_FILE_NOT_FOUND)},
        {folder, "Указанный путь ведет к папке, а не к файлу."},
        {"NUL", device},
        {"COM1", device},
        {"\\\\.\\pipe\\testpn420", device},
        {file, "Размер файла превышает 4 байт."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Refusal(c.path, 4), c.reason);
    }
}

TEST_F(Win32Files, BackupsGoIntoACyrillicFolderAndNeverOverAnotherFile)
{
    // The time stamp comes from a function passed in. Fixed here, it makes both saves ask for the
    // same file name.
    EepromBackup backup(folder + "\\резерв", [] { return std::string("20261215-142307"); });
    const EepromImage image{};
    const std::string first = backup.Save(image);
    // The name is taken, so the second backup gets "-2" before its extension and the first stays
    // as it was. The folder itself is not made by the test, so Save has to create it.
    const std::string second = backup.Save(image);
    EXPECT_EQ(first, folder + "\\резерв\\eeprom-20261215-142307.hex");
    EXPECT_EQ(second, folder + "\\резерв\\eeprom-20261215-142307-2.hex");
    EXPECT_EQ(ReadRegularFile(first, 1 << 20), ReadRegularFile(second, 1 << 20));
    // The size on disk equals the number of bytes read, so reading has not shortened any "\r\n" to
    // one character.
    EXPECT_EQ(fs::file_size(PathFromUtf8(first)), ReadRegularFile(first, 1 << 20).size());
}

TEST_F(Win32Files, ABackupThatCannotBeWrittenNamesTheSystemsReason)
{
    // A file where the folder should be.
    std::ofstream(PathFromUtf8(folder + "\\занято"), std::ios::binary) << "x";
    // The parent of this folder is an ordinary file, so the folder can't be created and Save must
    // fail before any backup exists.
    EepromBackup backup(folder + "\\занято\\резерв", [] { return std::string("20261215-142307"); });
    try {
        backup.Save(EepromImage{});
        FAIL() << "saved";
    } catch (const StationError& e) {
        const std::string text = e.what();
        // rfind from position 0 finds the text only at the very start, so this checks how the
        // message begins. The path it names is the folder, not a backup file.
        EXPECT_EQ(text.rfind("Не удалось записать файл \"" + folder + "\\занято\\резерв\". ", 0), 0u) << text;
        // The numbered fallback must not appear: the cause has to reach the message as a code the
        // system has words for.
        EXPECT_EQ(text.find("Системная ошибка"), std::string::npos) << text;
    }
}

TEST(Win32DataFolder, IsInTheUsersLocalApplicationDataUnlessTheTestsNameTheirOwn)
{
    // The tests run with a folder of their own (tests/CMakeLists.txt); put back after.
    wchar_t given[MAX_PATH + 1] = {};
    // Gives the length without the closing zero, or 0 if the variable is not set. The restoring
    // call after the loop uses it to choose between putting the value back and removing the
    // variable.
    const DWORD length = ::GetEnvironmentVariableW(L"TESTPN_DATA_FOLDER", given, MAX_PATH + 1);
    ::SetEnvironmentVariableW(L"TESTPN_DATA_FOLDER", nullptr);
    // Taken while the variable is removed, so this is the default folder, which the row with an
    // empty value must give too.
    const std::string users = StationDataFolder();
    const struct {
        const wchar_t* variable;
        std::string folder;
    } cases[] = {
        {L"", users},
        {L"C:/Тесты/данные/", "C:\\Тесты\\данные"},
        {L"Z:\\build\\test-data\\Kelvorn\\TestPN420", "Z:\\build\\test-data\\Kelvorn\\TestPN420"},
    };
    for (const auto& c : cases) {
        ::SetEnvironmentVariableW(L"TESTPN_DATA_FOLDER", c.variable);
        // The variable changes from row to row, so the folder must be worked out on each call; a
        // remembered result would fail here. EXPECT lets the loop go on to the restoring call even
        // after a mismatch.
        EXPECT_EQ(StationDataFolder(), c.folder);
    }
    ::SetEnvironmentVariableW(L"TESTPN_DATA_FOLDER", length > 0 && length <= MAX_PATH ? given : nullptr);
    EXPECT_TRUE(users.ends_with("\\Kelvorn\\TestPN420")) << users;
    EXPECT_TRUE(PathFromUtf8(users).is_absolute()) << users;
    EXPECT_EQ(users.find('/'), std::string::npos) << users;
}

TEST(Win32PortDriver, WithoutDLPortIOTheDriverIsNotActiveAndPortsReadAsAbsent)
{
    // No DLPortIO.dll beside the tests: the station then stops at start with its message.
    const std::unique_ptr<PortIo> hard = MakeStationPortIo();
    // Opening without the DLL must not throw. The failure shows only in ActiveHW, and the port
    // calls below must still be harmless.
    hard->OpenDriver();
    EXPECT_FALSE(hard->ActiveHW());
    // All bits set is what a port with nothing behind it reads as.
    EXPECT_EQ(hard->GetPortByte(0x379), 0xFF);
    hard->SetPortByte(0x378, 0x01);  // swallowed
    hard->CloseDriver();
}

TEST(Win32Receivers, WithoutAReceiverTheListEndsAtTheFirstIndexWithTheSystemsReason)
{
    auto receivers = MakeStationUpoTransport();
    UpoDevicePath path;
    if (receivers->Locate(0, path))
        GTEST_SKIP() << "a receiver is attached to this machine";
    // The end of the list is reported as an error code like any other, so a caller can tell "no
    // more receivers" from a real failure only by this value.
    EXPECT_EQ(LastSystemError(), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(receivers->LastErrorText(), SystemErrorText(ERROR_NO_MORE_ITEMS));
    // A failed Locate must leave no path behind that could be opened by mistake.
    EXPECT_EQ(path.text[0], '\0');
    // A path that names nothing opens nothing, and says why.
    std::snprintf(path.text.data(), path.text.size(), "\\\\?\\usb#vid_0000&pid_0000#none#{%s}",
                  "d6aafaf2-8755-4ea9-98c1-3a2ded5c44fa");
    EXPECT_EQ(receivers->Open(path), UpoTransport::kNoHandle);
    // Which code comes back is left open; it only must not be 0, or there would be no reason to
    // show.
    EXPECT_NE(LastSystemError(), 0);
}

}  // namespace
