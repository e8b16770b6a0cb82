/*
 * Computes where each avatar lies in a four by four atlas and which id belongs to which frame.
 * Both tables are built on first use and then shared by reference for the rest of the run.
 */
#include "app/scripts/shell/AvatarSheet.h"

#include <algorithm>

namespace app::AvatarSheet {

namespace {

constexpr int MARGIN = 2;
constexpr int FRAME_SIDE = 90;
constexpr int COLUMNS = 4;

Sheet makeSheet()
{
    Sheet sheet;
    for (int k = 1; k <= FRAME_COUNT; ++k) {
        // Frames count from 1, row by row. Frame 6 has column 1 and row 1, so x and y are 2 + 92 =
        // 94; frame 16 starts at 278 and ends at 368, which with the last margin fills the 370 of
        // the sheet.
        int column = (k - 1) % COLUMNS;
        int row = (k - 1) / COLUMNS;
        sheet.frames.push_back({ MARGIN + (FRAME_SIDE + MARGIN) * column, MARGIN + (FRAME_SIDE + MARGIN) * row,
            FRAME_SIDE, FRAME_SIDE });
    }
    return sheet;
}

// The ids "1" to "16" sorted as texts take the frames in order.
std::vector<std::pair<std::string, int>> makeFrameIndex()
{
    std::vector<std::string> ids;
    for (int i = 1; i <= FRAME_COUNT; ++i)
        ids.push_back(std::to_string(i));
    // Text order puts "10" before "2": "1" takes frame 1, "10" to "16" take frames 2 to 8, and "2"
    // takes frame 9. Sorting as numbers would show the wrong pictures.
    std::sort(ids.begin(), ids.end());
    std::vector<std::pair<std::string, int>> index;
    for (size_t k = 0; k < ids.size(); ++k)
        index.emplace_back(ids[k], static_cast<int>(k) + 1);
    return index;
}

}

const Sheet& getSheet()
{
    static const Sheet sheet = makeSheet();
    return sheet;
}

std::optional<int> getFrameIndex(const std::string& id)
{
    for (const auto& [text, frame] : getWholeFrameIndex()) {
        if (text == id)
            return frame;
    }
    return std::nullopt;
}

const std::vector<std::pair<std::string, int>>& getWholeFrameIndex()
{
    static const std::vector<std::pair<std::string, int>> index = makeFrameIndex();
    return index;
}

}
