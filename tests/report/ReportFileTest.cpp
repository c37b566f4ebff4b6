// Writing the page: whole or not at all, over the named file, or under a new name.
#include "platform/StationError.h"
#include "report/Report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
