#pragma once
// The frame table shared by both deck images: 55 frames of 160 x 246 on a 14 x 4 grid of a 2270 x 994 image.
// Header-only so that the picture generator draws the atlases from the same table the app cuts them by.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::MobileDeckSheet {

inline constexpr int FRAME_COUNT = 55;
inline constexpr int FRAME_WIDTH = 160;
inline constexpr int FRAME_HEIGHT = 246;
inline constexpr int SHEET_WIDTH = 2270;
inline constexpr int SHEET_HEIGHT = 994;
inline constexpr int COLUMNS = 14;
inline constexpr int ROWS = 4;

// Frame names by frame number (index 0 is frame 1), in the byte order of the names.
inline constexpr std::array<std::string_view, FRAME_COUNT> FRAME_NAMES {
    "10C", "10D", "10H", "10S",
    "2C", "2D", "2H", "2S", "3C", "3D", "3H", "3S", "4C", "4D", "4H", "4S", "5C", "5D", "5H", "5S",
    "6C", "6D", "6H", "6S", "7C", "7D", "7H", "7S", "8C", "8D", "8H", "8S", "9C", "9D", "9H", "9S",
    "AC", "AD", "AH", "AS", "BB", "EC", "JC", "JD", "JH", "JS", "KC", "KD", "KH", "KS", "QC", "QD", "QH", "QS",
    "RB",
};

// The frame number in each grid cell; 0 marks the empty last cell.
inline constexpr int GRID[ROWS][COLUMNS] {
    { 55, 51, 47, 43, 39, 35, 31, 27, 23, 19, 18, 17, 16, 15 },
    { 54, 50, 46, 42, 38, 34, 30, 26, 22, 14, 11, 8, 7, 6 },
    { 53, 49, 45, 41, 37, 33, 29, 25, 21, 13, 10, 5, 3, 1 },
    { 52, 48, 44, 40, 36, 32, 28, 24, 20, 12, 9, 4, 2, 0 },
};

struct Frame {
    int x { 0 };
    int y { 0 };
    int width { FRAME_WIDTH };
    int height { FRAME_HEIGHT };
};

struct Sheet {
    std::vector<Frame> frames;
    int sheetContentWidth { SHEET_WIDTH };
    int sheetContentHeight { SHEET_HEIGHT };
};

// The top-left corner of a frame number's cell; no value outside 1 to 55.
inline std::optional<Frame> frameAt(int frameNumber)
{
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            if (GRID[row][column] == frameNumber && frameNumber != 0)
                return Frame { 2 + 162 * column, 2 + 248 * row };
        }
    }
    return std::nullopt;
}

// Frames in frame-number order, ready for the image sheet.
inline Sheet getSheet()
{
    Sheet sheet;
    for (int number = 1; number <= FRAME_COUNT; ++number)
        sheet.frames.push_back(*frameAt(number));
    return sheet;
}

inline std::optional<int> getFrameIndex(std::string_view code)
{
    for (int index = 0; index < FRAME_COUNT; ++index) {
        if (FRAME_NAMES[index] == code)
            return index + 1;
    }
    return std::nullopt;
}

}
