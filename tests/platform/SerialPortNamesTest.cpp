/*
 * Checks how a port name becomes a device path and where the folder of port links lies. The
 * configuration and home folders are passed as arguments, so the tables run without touching the
 * environment. The first table points at folders that do not exist, which leaves only the built-in
 * mapping; the last test builds a real folder and shows that a link in it goes before that
 * mapping.
 */
#include "platform/SerialPortNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Name becomes part of the test's name, so it must be unique and made of letters and digits only.
// An empty Expected means that the port name is refused.
struct NameCase {
    const char* Name;
    const char* Port;
    const char* Expected;
};

class ResolveWithoutLinks : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResolveWithoutLinks, MapsComNamesToOnBoardPortsAndAcceptsOnlyAbsolutePaths)
{
    EXPECT_EQ(ResolveSerialPortPath(GetParam().Port, "/nonexistent/config", "/nonexistent/home"), GetParam().Expected);
}

// COMn stands for /dev/ttyS(n-1) for n from 1 to 8, in either case: COM8 gives ttyS7, while COM0,
// COM9 and COM10 give nothing. A name that is not a COM name must be an absolute path, and is then
// returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, ResolveWithoutLinks,
    ::testing::Values(NameCase {"Com1", "COM1", "/dev/ttyS0"}, NameCase {"Com8", "COM8", "/dev/ttyS7"},
                      NameCase {"LowerCase", "com3", "/dev/ttyS2"}, NameCase {"AbsolutePath", "/dev/ttyUSB0", "/dev/ttyUSB0"},
                      NameCase {"Com9", "COM9", ""}, NameCase {"Com0", "COM0", ""}, NameCase {"Com10", "COM10", ""},
                      NameCase {"Bare", "COM", ""}, NameCase {"RelativeDevice", "ttyS0", ""},
                      NameCase {"RelativePath", "../dev/ttyS0", ""}, NameCase {"Empty", "", ""}),
    [](const auto& param) { return std::string(param.param.Name); });

// A null Xdg or Home stands for a variable that is not set, as getenv reports it.
struct FolderCase {
    const char* Name;
    const char* Xdg;
    const char* Home;
    const char* Expected;
};

class PortsFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PortsFolder, FollowsXdgConfigHomeThenHome)
{
    EXPECT_EQ(SerialPortsFolder(GetParam().Xdg, GetParam().Home), GetParam().Expected);
}

// An empty or relative Xdg counts as not set, so "cfg" leads to the folder under Home. With
// neither variable there is no folder and the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Environments, PortsFolder,
    ::testing::Values(FolderCase {"Xdg", "/x/cfg", "/home/op", "/x/cfg/Kelvorn/TestPN420/ports"},
                      FolderCase {"NoXdg", nullptr, "/home/op", "/home/op/.config/Kelvorn/TestPN420/ports"},
                      FolderCase {"EmptyXdg", "", "/home/op", "/home/op/.config/Kelvorn/TestPN420/ports"},
                      FolderCase {"RelativeXdg", "cfg", "/home/op", "/home/op/.config/Kelvorn/TestPN420/ports"},
                      FolderCase {"Nothing", nullptr, nullptr, ""}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(ResolveWithLinks, AComNameWithALinkInThePortsFolderOpensTheLinkEvenDangling)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path config = std::filesystem::temp_directory_path() / ("ports-" + std::to_string(getpid()));
    const std::filesystem::path folder = config / "Kelvorn/TestPN420/ports";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink("/dev/null", folder / "COM2");
    // The target is missing, yet the link itself must be returned. Falling back to /dev/ttyS4
    // would silently open another port while the adapter is unplugged.
    std::filesystem::create_symlink("/dev/gone-adapter", folder / "COM5");
    EXPECT_EQ(ResolveSerialPortPath("COM2", config.c_str(), "/nonexistent"), (folder / "COM2").string());
    // The link is named in capitals, so a name typed in small letters must be raised before the
    // folder is searched.
    EXPECT_EQ(ResolveSerialPortPath("com5", config.c_str(), "/nonexistent"), (folder / "COM5").string());
    EXPECT_EQ(ResolveSerialPortPath("COM3", config.c_str(), "/nonexistent"), "/dev/ttyS2");
    std::filesystem::remove_all(config);
}

}  // namespace
