// Reading a file the operator named: only regular files, never more than the limit, and
// never a wait on what the name turns out to be.
#include "platform/RegularFile.h"
#include "platform/StationError.h"
#include "platform/SystemError.h"
#ifndef _WIN32
#include "tests/support/FifoGuard.h"
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Shared by the device rows and the FIFO test, so each special file they name must be refused with
// the same words.
const std::string kNotAFile = "Указанный путь ведет к устройству или каналу, а не к файлу.";

struct RegularFileTest : ::testing::Test {
    // One folder per test: ctest runs the tests of this fixture side by side.
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("regular-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    RegularFileTest()
    {
        // Clears what an aborted run may have left: a FIFO still lying there, for one, would make
        // mkfifo fail with EEXIST.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~RegularFileTest() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& contents)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller reads the path. Binary mode keeps "\r\n" as the two bytes given.
        std::ofstream(folder / name, std::ios::binary) << contents;
        return (folder / name).string();
    }

    // The contents, or "refused: " and the reason.
    static std::string Read(const std::string& path, std::size_t limit)
    {
        // Only StationError becomes text. Another exception type would leave this helper and fail
        // the test by itself.
        try {
            return ReadRegularFile(path, limit);
        } catch (const StationError& e) {
            return std::string("refused: ") + e.what();
        }
    }
};

TEST_F(RegularFileTest, ReadsWhatIsThereUpToTheLimit)
{
    // The limit is inclusive: 10 bytes pass at a limit of 10 and 11 are refused. The refusal
    // states the limit, not the file's size, in bytes for 10 and in megabytes for 2 * 1024 * 1024.
    const struct {
        const char* what;
        std::string contents;
        std::size_t limit;
        std::string result;
    } cases[] = {
        {"a normal file", ":00000001FF\r\n", 100, ":00000001FF\r\n"},
        {"an empty file", "", 100, ""},
        {"exactly the limit", "0123456789", 10, "0123456789"},
        {"one byte over", "0123456789A", 10, "refused: Размер файла превышает 10 байт."},
        {"far over", std::string(3 * 1024 * 1024, 'x'), 2 * 1024 * 1024, "refused: Размер файла превышает 2 МБ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row writes the same name again. Opening the stream truncates the file, so the empty
        // row really leaves 0 bytes after the 13 of the row before it.
        EXPECT_EQ(Read(Write("file.hex", c.contents), c.limit), c.result);
    }
}

TEST_F(RegularFileTest, AnythingButARegularFileIsRefusedWithItsReason)
{
    // An empty path must give the same reason as a missing file, and a folder has a text of its
    // own, apart from that for devices.
    const struct {
        const char* what;
        std::string path;
        std::string reason;
    } cases[] = {
        {"missing", (folder / "nowhere.hex").string(), SystemErrorText(ENOENT)},
        {"no name", "", SystemErrorText(ENOENT)},
        {"a folder", folder.string(), "Указанный путь ведет к папке, а не к файлу."},
#ifndef _WIN32  // the Windows devices are tried in Win32PlatformTest
        {"/dev/zero, size 0 and endless", "/dev/zero", kNotAFile},
        {"/dev/null", "/dev/null", kNotAFile},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.path, 16 * 1024 * 1024), "refused: " + c.reason);
    }
}

#ifndef _WIN32  // FIFOs and file modes are POSIX things
TEST_F(RegularFileTest, FifoIsRefusedAtOnceWithoutWaitingForAWriter)
{
    const std::string fifo = (folder / "firmware.hex").string();
    // Mode 0600 lets the owner open the FIFO, so the refusal can't come from its permissions. With
    // no writer, an ordinary blocking open for reading would wait here without end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string result;
    EXPECT_TRUE(ReturnsAtOnce(fifo, [&] { result = Read(fifo, 1024); }));
    EXPECT_EQ(result, "refused: " + kNotAFile);
}

TEST_F(RegularFileTest, UnreadableFileGivesTheSystemReason)
{
    // Mode bits don't stop root, so the read would succeed and the expected refusal would never
    // come.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = Write("locked.hex", "x");
    // Taking all rights from the file stops it being opened, not deleted: removal depends on the
    // folder's rights, so the destructor can still clean up.
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(Read(path, 100), "refused: Отказано в доступе.");
}
#endif

}  // namespace
