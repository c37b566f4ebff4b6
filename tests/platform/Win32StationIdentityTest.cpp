// The Windows side of the station's identity: the computer's DNS host name and the user,
// as whole UTF-8 texts (no terminating zero carried along).
#include "platform/StationIdentity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Win32StationIdentity, HostAndUserAreWholeTexts)
{
    for (const std::string& name : {StationHostName(), StationUserName()}) {
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find('\0'), std::string::npos) << name;
    }
    EXPECT_FALSE(ProgramVersion().empty());
}

}  // namespace
