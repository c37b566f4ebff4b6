// Writing the page: whole or not at all, over the named file, or under a new name.
#include "platform/StationError.h"
#include "report/Report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ReportFileFixture : ::testing::Test {
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("report-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ReportFileFixture()
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~ReportFileFixture() override { fs::remove_all(folder); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ReportFileFixture, ReplacesTheNamedFileAndLeavesNothingElse)
{
    const fs::path path = folder / "out.html";
    std::ofstream(path) << "old";
    WriteReportFile(path.string(), "<p>new</p>");
    EXPECT_EQ(Contents(path), "<p>new</p>");
    EXPECT_EQ(Names(), (std::vector<std::string>{"out.html"}));
}

TEST_F(ReportFileFixture, AFileThatCannotBeWrittenIsARussianError)
{
    std::ofstream(folder / "file") << "a file, not a folder";
    for (const fs::path& path : {folder / "missing" / "out.html", folder / "file" / "out.html"}) {
        try {
            WriteReportFile(path.string(), "x");
            ADD_FAILURE() << path;
        } catch (const StationError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("Не удается записать отчёт в файл " + path.string() + ": "))
                << e.what();
        }
    }
    // A folder by the name: nothing is left beside it.
    fs::create_directory(folder / "taken.html");
    EXPECT_THROW(WriteReportFile((folder / "taken.html").string(), "x"), StationError);
    EXPECT_EQ(Names(), (std::vector<std::string>{"file", "taken.html"}));
}

TEST_F(ReportFileFixture, ANewReportNeverGoesOverAnother)
{
    const fs::path reports = folder / "reports";
    const std::string first = WriteNewReportFile(reports.string(), "20261215-164000", "1");
    const std::string second = WriteNewReportFile(reports.string(), "20261215-164000", "2");
    EXPECT_EQ(first, (reports / "report-20261215-164000.html").string());
    EXPECT_EQ(second, (reports / "report-20261215-164000-2.html").string());
    EXPECT_EQ(Contents(first), "1");
    EXPECT_EQ(Contents(second), "2");
}

// A page goes to a regular file or a new name only. Whatever else the name is, a folder,
// a FIFO, a device, a link to a device, it is refused in words and stays as it was: run
// as root, a rename over /dev/full would have put a page in the device's place.
TEST_F(ReportFileFixture, APageReplacesOnlyARegularFileAndRefusesAnythingElse)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs, devices and symbolic links of POSIX";
#else
    std::ofstream(folder / "target.html") << "old";
    fs::create_symlink(folder / "target.html", folder / "link.html");
    fs::create_directory(folder / "folder.html");
    ASSERT_EQ(::mkfifo((folder / "fifo.html").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", folder / "null.html");
    // A device of its own (root only), so that a wrong rename could hurt nothing real.
    const bool device = ::mknod((folder / "device.html").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    const struct {
        const char* name;
        fs::file_type type;  // what it is, and stays
        const char* says;    // the reason refused; empty: written
    } cases[] = {
        {"new.html", fs::file_type::regular, ""},
        {"target.html", fs::file_type::regular, ""},
        {"link.html", fs::file_type::symlink, ""},
        {"folder.html", fs::file_type::directory, "Указанный путь ведет к папке, а не к файлу."},
        {"fifo.html", fs::file_type::fifo, "Указанный путь ведет к устройству или каналу, а не к файлу"},
        {"null.html", fs::file_type::symlink, "Указанный путь ведет к устройству или каналу, а не к файлу"},
        {"device.html", fs::file_type::character, "Указанный путь ведет к устройству или каналу, а не к файлу"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        if (c.type == fs::file_type::character && !device)
            continue;
        const std::string page = std::string("<p>") + c.name + "</p>";
        if (*c.says == '\0') {
            EXPECT_NO_THROW(WriteReportFile(path.string(), page));
            EXPECT_EQ(Contents(path), page);
        } else {
            try {
                WriteReportFile(path.string(), page);
                ADD_FAILURE() << "written";
            } catch (const StationError& e) {
                EXPECT_TRUE(std::string(e.what()).starts_with("Не удается записать отчёт в файл " + path.string() + ": " +
                                                              c.says))
                    << e.what();
            }
        }
        EXPECT_EQ(fs::symlink_status(path).type(), c.type);
    }
    // The link still names its file, which holds the page written through it.
    EXPECT_EQ(fs::read_symlink(folder / "link.html"), folder / "target.html");
    EXPECT_EQ(Contents(folder / "target.html"), "<p>link.html</p>");
    EXPECT_EQ(fs::read_symlink(folder / "null.html"), "/dev/null");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Nothing left beside them.
    std::vector<std::string> expected = {"fifo.html", "folder.html", "link.html", "new.html", "null.html", "target.html"};
    if (device)
        expected.insert(expected.begin(), "device.html");
    EXPECT_EQ(Names(), expected);
#endif
}

}  // namespace
