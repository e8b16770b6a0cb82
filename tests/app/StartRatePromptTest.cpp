/*
 * Checks the decision behind the rating prompt without any app around it: from the device settings
 * and a version number comes the next start count and whether to ask. Count and mark are stored
 * under keys that contain the version, so each version is counted separately.
 */
#include "app/scripts/shell/RatePrompt.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(StartRatePrompt, KeysCarryTheVersion)
{
    EXPECT_EQ(app::RatePrompt::countKey(217), "rate_217");
    EXPECT_EQ(app::RatePrompt::markKey(217), "rate_217_clicked");
}

TEST(StartRatePrompt, StepTable)
{
    struct Case {
        const char* what;
        json file;
        json newCount;
        bool alert;
    };
    // The alert depends on the stored count before it is raised: 15 asks and stores 16, while 16
    // stays quiet. The unmarked 15, 40 and 70 ask. Numeric text counts like a number; other text,
    // booleans and null start again at 1.
    const Case cases[] = {
        { "first start", json::object(), 1, false },
        { "14", { { "rate_217", 14 } }, 15, false },
        { "15 without mark", { { "rate_217", 15 } }, 16, true },
        { "text 15", { { "rate_217", "15" } }, 16, true },
        { "16", { { "rate_217", 16 } }, 17, false },
        { "40 without mark", { { "rate_217", 40 } }, 41, true },
        { "70 without mark", { { "rate_217", 70 } }, 71, true },
        { "71", { { "rate_217", 71 } }, 72, false },
        { "15 marked", { { "rate_217", 15 }, { "rate_217_clicked", 1 } }, 16, false },
        { "40 marked", { { "rate_217", 40 }, { "rate_217_clicked", 1 } }, 41, false },
        { "grows past 70", { { "rate_217", 500 } }, 501, false },
        { "other version only", { { "rate_216", 15 } }, 1, false },
        { "not numeric", { { "rate_217", "many" } }, 1, false },
        { "boolean", { { "rate_217", true } }, 1, false },
        { "null", { { "rate_217", nullptr } }, 1, false },
    };
    for (const Case& c : cases) {
        auto step = app::RatePrompt::nextStep(c.file, 217);
        EXPECT_EQ(step.newCount, c.newCount) << c.what;
        EXPECT_EQ(step.showAlert, c.alert) << c.what;
    }
}

TEST(StartRatePrompt, NewVersionCountsFromOne)
{
    // Neither the count nor the mark of 217 carries over, so 218 begins at 1 although 217 stood at
    // 15.
    json file = { { "rate_217", 15 }, { "rate_217_clicked", 1 } };
    EXPECT_EQ(app::RatePrompt::nextStep(file, 218).newCount, 1);
}

}
