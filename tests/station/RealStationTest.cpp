// The real station's composition: what the program entry builds without --virtual-station.
#include "platform/DataFolder.h"
#include "station/RealStation.h"
#include "platform/Utf8Path.h"

#include <gtest/gtest.h>

namespace {

#ifdef _WIN32
constexpr char kForeignSeparator = '/';
#else
constexpr char kForeignSeparator = '\\';
#endif

TEST(RealStation, KeepsEveryEepromImageInItsDataFolder)
{
    RealStation real;
    const StationDevices devices = real.Devices();
    // Without a backup folder the test-firmware load would keep no copy of the unit's
    // settings on the station's own disk.
    EXPECT_EQ(PathFromUtf8(devices.files.eepromBackupFolder), PathFromUtf8(StationDataFolder()) / "eeprom");
    EXPECT_EQ(devices.files.eepromBackupFolder.find(kForeignSeparator), std::string::npos)
        << "the platform's own separators: " << devices.files.eepromBackupFolder;
    // The real station brings no firmware of its own: the operator chooses the files.
    EXPECT_TRUE(devices.files.fallbackProbe20.empty());
    EXPECT_TRUE(devices.files.fallbackPN420.empty());
}

TEST(RealStation, KeepsItsRecordsInTheDataFolderAndTheJournalWhereItsOwnerSays)
{
    // Without a records folder the day's log and the journal would not be kept at all.
    EXPECT_EQ(RealStation().Devices().files.recordsFolder, StationDataFolder());
    EXPECT_TRUE(RealStation().Devices().files.journalFolder.empty()) << "journal/ in the data folder";
    const std::string share = JoinPath(JoinPath("srv", "line-3"), "journal");
    EXPECT_EQ(RealStation(share).Devices().files.journalFolder, share);
}

TEST(RealStation, KeepsTheUnitWaitingForItsWorkingFirmwareInTheDataFolder)
{
    // Without it a restart between the two loads would write the factory settings unasked.
    EXPECT_EQ(RealStation().Devices().files.waitingUnitFile, JoinPath(StationDataFolder(), "unit-waiting.txt"));
}

TEST(RealStation, HasTheReceiversOnUsb)
{
    RealStation real;
    // Without a transport the message test could never reach a receiver on the real station.
    const StationDevices devices = real.Devices();
    ASSERT_NE(devices.receivers, nullptr);
    // No receiver here: the first index finds nothing, and the system says why.
    UpoDevicePath path;
    EXPECT_FALSE(devices.receivers->Locate(0, path));
    EXPECT_FALSE(devices.receivers->LastErrorText().empty());
}

}  // namespace
