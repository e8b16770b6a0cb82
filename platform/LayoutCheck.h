#pragma once
// Whether every visible text of a screen keeps its place: inside the screen and its clip, off every other
// text, off every button it is not the label of, and off every picture that is not its backdrop. A
// picture is a text's backdrop when it is drawn under the text and the text's glyphs lie wholly on it
// (a chip under its number, a card under its turn number, a bubble, a badge, a bar or a panel under its
// texts); a button's own pictures count as the button. A text partly on a picture, or under one, is a fault.

#include "platform/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Group;
class Text;

// Overlaps this thin or thinner are a touch, not a fault: 3 px across, and up and down a quarter of the
// smaller line height too, since a line's box holds the room above its capitals and below its descenders.
inline constexpr double LAYOUT_SLIVER = 3;
inline constexpr double LEADING_SHARE = 0.25;

struct LayoutOptions {
    double screenWidth { 0 };
    double screenHeight { 0 };
};

// The box the text's lines cover, in content coordinates (a wrapped text's box is its lines, not its
// wrap width); empty when nothing is drawn.
Bounds inkBounds(const Text& text);

// One line a problem, naming the texts: "\"Zebra…\" runs off the screen's right by 20 px".
std::vector<std::string> findLayoutProblems(const std::shared_ptr<Group>& root, const LayoutOptions& options);

}
