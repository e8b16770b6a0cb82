/*
 * Checks the table that cuts the avatar atlas into frames and the lookup from an id's text to a
 * frame number, which counts from 1 while the arrays count from 0.
 */
#include "app/scripts/shell/AvatarSheet.h"

#include <gtest/gtest.h>

namespace {

TEST(AvatarSheet, FramesLieInTheGridWithTheirMargins)
{
    const auto& sheet = app::AvatarSheet::getSheet();
    ASSERT_EQ(sheet.frames.size(), 16u);
    EXPECT_EQ(sheet.sheetContentWidth, 370);
    EXPECT_EQ(sheet.sheetContentHeight, 370);
    struct Case {
        int frame, x, y;
    };
    // Frames are 90 wide with 2 around and between them, so they repeat every 92: frame 4 starts
    // at 2 + 3 * 92 = 278, and frame 5 opens the second row at y 94.
    for (Case c : { Case { 1, 2, 2 }, Case { 2, 94, 2 }, Case { 4, 278, 2 }, Case { 5, 2, 94 }, Case { 16, 278, 278 } }) {
        const auto& f = sheet.frames[c.frame - 1];
        EXPECT_EQ(f.x, c.x) << "frame " << c.frame;
        EXPECT_EQ(f.y, c.y) << "frame " << c.frame;
        EXPECT_EQ(f.width, 90);
        EXPECT_EQ(f.height, 90);
    }
    EXPECT_EQ(sheet.frames[15].x + 90 + 2, 370);
}

TEST(AvatarSheet, IdsSortedAsTextsTakeTheFramesInOrder)
{
    // Compared as texts, "10" to "16" sort before "2", so "2" takes frame 9.
    const std::pair<const char*, int> table[] = { { "1", 1 }, { "10", 2 }, { "11", 3 }, { "12", 4 }, { "13", 5 },
        { "14", 6 }, { "15", 7 }, { "16", 8 }, { "2", 9 }, { "3", 10 }, { "4", 11 }, { "5", 12 }, { "6", 13 },
        { "7", 14 }, { "8", 15 }, { "9", 16 } };
    for (auto [id, frame] : table)
        EXPECT_EQ(app::AvatarSheet::getFrameIndex(id), frame) << id;
    EXPECT_EQ(app::AvatarSheet::getWholeFrameIndex().size(), 16u);
    EXPECT_EQ(app::AvatarSheet::getWholeFrameIndex()[8].first, "2");
    for (const char* other : { "0", "17", "-1", "-2", "01", " 1", "", "abc" })
        EXPECT_FALSE(app::AvatarSheet::getFrameIndex(other).has_value()) << other;
}

}
