/*
 * Derives the table's layout from the screen size and the chrome, each value building on earlier
 * ones, so the order of assignments matters. The hand map stays empty here and must be filled
 * before scores are drawn.
 */
#include "app/scripts/table/TableMeasurements.h"

namespace app {

namespace {

constexpr double CARD_ASPECT = 0.65;

}

TableMeasurements computeTableMeasurements(const Measurements& chrome, double contentWidth, double contentHeight,
    double statusBarHeight)
{
    TableMeasurements m;
    m.contentWidth = contentWidth;
    m.contentHeight = contentHeight;
    m.top = chrome.toolbarHeight + statusBarHeight;
    m.fontSize = contentHeight / 45;
    m.screen = { contentWidth, contentHeight - m.top };
    m.handDisplay = 0.37 * m.screen.height;
    // Three rows share the hand's height less one text line: a height of 296 and font size 20 give
    // 92 per row.
    m.cardSpacing.height = (m.handDisplay - m.fontSize) / 3;
    m.cardSpacing.width = CARD_ASPECT * m.cardSpacing.height;
    m.card = { 0.95 * m.cardSpacing.width, 0.95 * m.cardSpacing.height };
    double side = chrome.button.width;
    m.dealButton = { contentWidth / 2, m.screen.height / 2 + m.top, side, side };
    m.chipSize = 3 * m.fontSize;
    m.bigChipSize = 1.3 * m.chipSize;
    m.bigChipXOffset = m.chipSize + m.bigChipSize / 2 + m.chipSize / 2;
    m.scoringLabels = contentWidth - m.chipSize / 2;
    m.nextButton = { 5, m.dealButton.y, side, side };
    return m;
}

}
