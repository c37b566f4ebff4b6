// A firmware file as lines: what the loads are given, and what they refuse before the
// programmer has to wait for them.
#include "firmware/TextFile.h"
#include "platform/StationError.h"
#ifndef _WIN32
#include "tests/support/FifoGuard.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct TextFileTest : ::testing::Test {
    // One folder per test: ctest runs the tests of this fixture side by side.
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("text-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    TextFileTest()
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~TextFileTest() override { fs::remove_all(folder); }

    static std::string ErrorOf(const std::string& path)
    {
        try {
            LoadTextLines(path);
        } catch (const StationError& e) {
            return e.what();
        }
        return "read";
    }
};

TEST_F(TextFileTest, SplitsAtEveryKindOfLineEnd)
{
    const std::string path = (folder / "mixed.hex").string();
    std::ofstream(path, std::ios::binary) << "a\r\nb\nc\rd\r\n\r\ne";
    EXPECT_EQ(LoadTextLines(path), (Lines{"a", "b", "c", "d", "", "e"}));
}

#ifndef _WIN32  // FIFOs and /dev are POSIX things
TEST_F(TextFileTest, WhatIsNoFirmwareFileIsReportedAsTheFileError)
{
    const std::string fifo = (folder / "fifo.hex").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = (folder / "big.hex").string();
    std::ofstream(big, std::ios::binary).close();
    fs::resize_file(big, 16 * 1024 * 1024 + 1);
    const std::string notAFile = "Указанный путь ведет к устройству или каналу, а не к файлу.";
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {fifo, notAFile},
        {"/dev/zero", notAFile},
        {folder.string(), "Указанный путь ведет к папке, а не к файлу."},
        {big, "Размер файла превышает 16 МБ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_TRUE(ReturnsAtOnce(fifo, [&] { error = ErrorOf(c.path); }));
        EXPECT_EQ(error, "Не удается открыть файл \"" + c.path + "\". " + c.reason);
    }
}
#endif

}  // namespace
