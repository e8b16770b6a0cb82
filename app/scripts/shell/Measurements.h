#pragma once
// The layout record of one screen: physical sizes and fractions of the content area, in content pixels.

#include "platform/Geometry.h"

#include <map>
#include <string>

namespace app {

using platform::Point;
using platform::Size;

struct ButtonBox {
    double x { 0 };
    double y { 0 };
    double width { 0 };
    double height { 0 };
};

struct TextBoxBox {
    double width { 0 };
    double fontSize { 0 };
    double height { 0 };
};

struct Measurements {
    bool isEmpty() const { return !m_calculated; }

    double toolbarHeight { 0 };
    double rowHeight { 0 };
    ButtonBox button;
    double fontSize { 0 };
    double m_leftPadding { 0 };
    double textField { 0 };
    Size arrow;
    double menuWidth { 0 };
    std::string fontName;
    double verticalPadding { 0 };
    Point topLeft;
    double radioSize { 0 };
    TextBoxBox textBox;
    Size switchSize;
    Size stepperSize;

    // Entries a screen adds for its own layout; they last until the chrome is cleaned up.
    std::map<std::string, double> m_screenEntries;
    bool m_calculated { false };
};

// What the record is computed from: inches become pixels at the vertical density, for widths too.
struct MeasurementBasis {
    double ydpi { 0 };
    double contentWidth { 0 };
    double contentHeight { 0 };
    double statusBarHeight { 0 };
};

// Every entry but `textBox`, which the platform manager gives from `button`.
Measurements computeMeasurements(const MeasurementBasis& basis);
// The text-box record the platform managers give for a button record.
TextBoxBox textBoxFor(const ButtonBox& button, double contentWidth);

}
