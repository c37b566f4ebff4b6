// The action list as the window, the station and check-all read it.
#include "station/ActionTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ActionTable, EveryTestOfCheckAllHasAHandlerAndALabel)
{
    std::set<TResultLabel> labels;
    for (std::size_t i = 0; i < kActionList.size(); ++i) {
        const ActionInfo& a = kActionList[i];
        SCOPED_TRACE(std::string(a.name));
        EXPECT_EQ(static_cast<std::size_t>(a.id), i) << "rows in the order of TActionId";
        // Every test, adjustment and load is built: its button runs it.
        if (a.tag != 0 || a.kind != ActionKind::Command) {
            EXPECT_NE(a.handler, nullptr);
        }
        if (a.tag == 1) {
            ASSERT_TRUE(a.label.has_value());
        }
        if (a.label) {
            EXPECT_TRUE(labels.insert(*a.label).second) << "one label per action";
            EXPECT_EQ(a.labelName, "ST" + std::string(a.name.substr(a.name.starts_with("ActT") ? 4 : 3)));
        }
    }
    EXPECT_EQ(labels.size(), static_cast<std::size_t>(kResultLabelCount));
}

TEST(ActionTable, LabelsAreNamedAsTheWindowsControls)
{
    EXPECT_EQ(ResultLabelName(TResultLabel::STLineMsg), "STLineMsg");
    EXPECT_EQ(ResultLabelName(TResultLabel::STAll), "STAll");
}

}  // namespace
