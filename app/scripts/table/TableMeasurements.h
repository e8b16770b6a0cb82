#pragma once
// The table's own layout entries, computed after the chrome's: card slots, chips and the centre buttons.

#include "app/scripts/shell/Measurements.h"

#include <cstddef>
#include <map>
#include <string>

namespace app {

// The share of a chip's width inside its dotted rim: a number written on a chip keeps within it.
inline constexpr double CHIP_FACE = 0.72;

// The vertical centre of each row of one board, in the board group's own coordinates.
struct BoardRows {
    double label { 0 };
    double shortHand { 0 };
    double middleHand { 0 };
    double longHand { 0 };
};

// Dealt cards stand in columns at the right edge, this many to a column (a fantasy-land hand takes two).
inline constexpr int CARDS_PER_COLUMN = 8;

struct TableMeasurements {
    double contentWidth { 0 };
    double contentHeight { 0 };
    // Title bar plus status bar: where the area below the title bar starts.
    double top { 0 };
    double fontSize { 0 };
    Size screen;
    Size originalCard { 172, 264 };
    double handDisplay { 0 };
    Size cardSpacing;
    Size card;
    ButtonBox dealButton; // x, y: the centre
    double chipSize { 0 };
    double bigChipSize { 0 };
    double bigChipXOffset { 0 };
    double scoringLabels { 0 };
    ButtonBox nextButton; // x, y: the left-centre point
    std::map<std::string, BoardRows> hand;

    // How far the columns of `count` dealt cards reach in from the right edge.
    double dealtCardsWidth(size_t count) const
    {
        return count > static_cast<size_t>(CARDS_PER_COLUMN) ? card.width + cardSpacing.width : card.width;
    }
};

TableMeasurements computeTableMeasurements(const Measurements& chrome, double contentWidth, double contentHeight,
    double statusBarHeight);

}
