#pragma once
// The layout of the avatar atlas "images/avatar.png" and the avatar id of each of its sixteen frames.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app::AvatarSheet {

struct Frame {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
};

struct Sheet {
    std::vector<Frame> frames;
    int sheetContentWidth { 370 };
    int sheetContentHeight { 370 };
};

constexpr const char* FILE_NAME = "images/avatar.png";
constexpr int FRAME_COUNT = 16;

const Sheet& getSheet();
// The frame number (1 to 16) of an avatar id text; none for any other text.
std::optional<int> getFrameIndex(const std::string& id);
// Every id with its frame, in frame order.
const std::vector<std::pair<std::string, int>>& getWholeFrameIndex();

}
