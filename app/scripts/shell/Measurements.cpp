/*
 * Computes the common layout record from the screen's density and content size. Toolbar, rows and
 * buttons follow physical inches, while fonts, margins and text fields follow the content area.
 */
#include "app/scripts/shell/Measurements.h"

namespace app {

namespace {

constexpr const char* APP_FONT = "Copperplate Gothic Bold";

}

TextBoxBox textBoxFor(const ButtonBox& button, double contentWidth)
{
    // In field order: width, font size, height. The button's width plays no part.
    return { 0.9 * contentWidth, 12, button.height };
}

Measurements computeMeasurements(const MeasurementBasis& basis)
{
    auto inches = [&](double value) { return value * basis.ydpi; };
    const double width = basis.contentWidth;
    const double height = basis.contentHeight;

    Measurements m;
    m.toolbarHeight = inches(0.4);
    m.rowHeight = inches(0.7);
    // At 160 dots per inch the toolbar is 64 high, a button 38.4 square and the menu 153.6 wide.
    m.button.width = 0.6 * m.toolbarHeight;
    m.button.height = m.button.width;
    m.button.x = 0.85 * width;
    m.button.y = 0.5 * m.toolbarHeight;
    m.fontSize = 0.022 * height;
    m.m_leftPadding = 0.02 * width;
    m.textField = 0.35 * width;
    m.arrow.width = 0.03 * width;
    m.arrow.height = 1.44 * m.arrow.width;
    m.menuWidth = 4 * m.button.width;
    m.fontName = APP_FONT;
    m.verticalPadding = inches(0.125);
    m.topLeft = { m.m_leftPadding, m.toolbarHeight + basis.statusBarHeight };
    m.radioSize = inches(0.2);
    m.switchSize = { inches(0.2), inches(0.2) / 0.72 };
    m.stepperSize = { inches(0.1) * 3.24, inches(0.2) };
    m.m_calculated = true;
    return m;
}

}
