/*
 * Shows a panel with two steppers, one for suit and one for value, and passes the chosen card's
 * code to a callback on confirmation. show() has to come first: it lays out the controls in the
 * panel's own coordinates, then scales and moves the panel as a whole. Each stepper press replaces
 * one half of the code, and showPreview() joins the halves in m_code, which the confirm button
 * sends. The handlers capture this, so the picker must stay alive while its controls can still be
 * pressed.
 */
#include "app/scripts/table/JokerPicker.h"

#include "app/scripts/shell/Measurer.h"
#include "app/scripts/table/DeckImages.h"

#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/Stepper.h"

#include <algorithm>

namespace app {

namespace {

const platform::Colour PANEL_GREY { 128, 128, 128, 255 };
constexpr const char* CONFIRM_PICTURE = "images/check.png";

}

// Stepper values count from 1 and the array from 0, so 3 gives SUITS[2], "D". Values out of range
// go to the nearest end: 0 gives "H" and 9 gives "C".
std::string suitForStepper(int value)
{
    static const char* const SUITS[] = { "H", "S", "D", "C" };
    return SUITS[std::clamp(value, 1, 4) - 1];
}

// The ace is high, at 14, and there is no 1. Ten gives the two characters "10", so a full card
// code may be three characters long.
std::string rankForStepper(int value)
{
    switch (std::clamp(value, 2, 14)) {
    case 11:
        return "J";
    case 12:
        return "Q";
    case 13:
        return "K";
    case 14:
        return "A";
    default:
        // Clamped again because the switch clamped only its own copy; without this, 1 would give
        // "1" instead of "2".
        return std::to_string(std::clamp(value, 2, 14));
    }
}

JokerPicker::JokerPicker(platform::Runtime& runtime, const TableMeasurements& measurements, const Measurements& chrome,
    const Measurer& measurer, DeckImages& deck)
    : m_runtime(runtime)
    , m_measurements(measurements)
    , m_chrome(chrome)
    , m_measurer(measurer)
    , m_deck(deck)
{
}

void JokerPicker::show(
    const std::shared_ptr<platform::Group>& parent, std::function<void(const std::string&)> onConfirm, double keepClearAbove)
{
    platform::Display& display = m_runtime.display();
    const TableMeasurements& m = m_measurements;
    m_panel = display.newGroup(parent);
    // Starts at 1 by 1 because the panel's size depends on labels that have not been measured yet.
    auto background = display.newRect(m_panel, 1, 1);
    auto text = [&](const std::string& words) {
        auto label = display.newText(m_panel, { .text = words, .font = m_chrome.fontName, .fontSize = m.fontSize });
        label->setReferencePoint(platform::ReferencePoint::TopCenter);
        return label;
    };
    auto title = text("Pick your wild card:");
    auto suitLabel = text("Suit");
    auto valueLabel = text("Value");
    const double stepperWidth = m_measurer.getPixels(0.6).width;
    const double stepperHeight = m_measurer.getPixels(0.25).height;
    // The limits of both steppers match the clamps in suitForStepper() and rankForStepper();
    // change them together.
    auto suit = platform::Stepper::create(m_runtime, { stepperWidth, stepperHeight, 1, 4, 1 });
    auto value = platform::Stepper::create(m_runtime, { stepperWidth, stepperHeight, 2, 14, 14 });
    suit->setName("suitStepper");
    value->setName("valueStepper");
    m_panel->insert(suit);
    m_panel->insert(value);
    const double buttonSize = m_chrome.button.width;
    // Must agree with the steps of y below: 1.5 heights for each label and 2 for each stepper.
    // With labels 20 high, steppers 40 and a button of 50, the column is 90 + 160 = 250 and the
    // panel 370.
    const double columnHeight = 1.5 * (title->height() + suitLabel->height() + valueLabel->height()) + 4 * stepperHeight;
    const double panelHeight = 20 + columnHeight + 2 * buttonSize;
    const platform::Size preview { 1.2 * m.card.width, 1.2 * m.card.height };
    // The column stands centred in the panel, which is as wide as the preview's left edge (1.5 stepper
    // widths right of the steppers' left) and twice the preview: half of it is one stepper and two previews.
    const double centreX = std::max(stepperWidth + 2 * preview.width, title->width() / 2 + 10);
    // Steppers are placed by their left edge and labels by their top centre, hence the half width.
    // A stepper of 60 and a preview of 36 put the centre at 132 and this edge at 102, unless the
    // title needs more room on the left.
    const double stepperLeft = centreX - stepperWidth / 2;

    double y = 0.05 * panelHeight;
    title->setPosition(centreX, y);
    y += 1.5 * title->height();
    const double suitTop = y;
    suitLabel->setPosition(centreX, y);
    y += 1.5 * suitLabel->height();
    suit->setPosition(stepperLeft, y);
    y += 2 * stepperHeight;
    valueLabel->setPosition(centreX, y);
    y += 1.5 * valueLabel->height();
    value->setPosition(stepperLeft, y);
    const double valueBottom = y + stepperHeight;
    y += 2 * stepperHeight;

    m_previewLeft = stepperLeft + 1.5 * stepperWidth;
    // Centres the preview between the top of the suit label and the bottom of the value stepper.
    // In the example above these are 48.5 and 228.5, which gives 138.5.
    m_previewCentreY = (suitTop + valueBottom) / 2;
    const double panelWidth = m_previewLeft + 2 * preview.width;
    background->setReferencePoint(platform::ReferencePoint::TopLeft);
    background->setSize(panelWidth, panelHeight);
    background->setPosition(0, 0);
    background->setFillColour(PANEL_GREY);
    background->setAlpha(0.88);

    platform::ImageButtonOptions options;
    options.defaultFile = CONFIRM_PICTURE;
    options.width = buttonSize;
    options.height = buttonSize;
    auto confirm = platform::ImageButton::create(m_runtime, options);
    confirm->setName("Confirm");
    confirm->setPosition(panelWidth / 2 - buttonSize / 2, y);
    m_panel->insert(confirm);

    suit->onPress = [this](const platform::StepperEvent& event) {
        m_suit = suitForStepper(event.value);
        showPreview();
    };
    value->onPress = [this](const platform::StepperEvent& event) {
        m_rank = rankForStepper(event.value);
        showPreview();
    };
    // The callback is moved into the handler, so the parameter is not to be used after this.
    // m_code is read at the press, not now, and so holds the latest choice.
    confirm->onPress = [this, onConfirm = std::move(onConfirm)](const platform::ButtonEvent&) {
        // The picker stays until the reply redraws the table; the turn goes once.
        if (m_confirmed || !onConfirm)
            return;
        // Set before the call, so a press during onConfirm is ignored too. Neither show() nor
        // removeSelf() clears it, so one picker object confirms once.
        m_confirmed = true;
        onConfirm(m_code);
    };
    // show() leaves m_suit and m_rank alone, so what they already hold must match the steppers'
    // starting values, 1 and 14, or "H" and "A".
    showPreview();
    // A panel taller than the room below the player's own board is drawn smaller, so the board stays in sight.
    double room = m.contentHeight - keepClearAbove;
    // A keepClearAbove of 0 means no limit, and with no room at all the scale stays 1. For a
    // content height of 480 and 200 to keep clear, room is 280, so a panel of 370 is scaled by
    // about 0.76.
    double scale = keepClearAbove > 0 && room > 0 && room < panelHeight ? room / panelHeight : 1;
    m_panel->setScale(scale, scale);
    // Uses the scaled size to keep the panel in the bottom right corner; in that example its top
    // lands at 480 - 280 = 200, just where the board ends.
    m_panel->setPosition(m.contentWidth - scale * panelWidth, m.contentHeight - scale * panelHeight);
}

void JokerPicker::showPreview()
{
    m_code = m_rank + m_suit;
    if (m_preview)
        m_preview->removeSelf();
    // Puts a new image in the panel for each choice. The old one is removed first, since dropping
    // the pointer alone need not take it off the panel, and size and position are set afresh
    // because the new image has neither.
    m_preview = m_deck.getCard(m_code, m_panel);
    m_preview->setSize(1.2 * m_measurements.card.width, 1.2 * m_measurements.card.height);
    m_preview->setReferencePoint(platform::ReferencePoint::CenterLeft);
    m_preview->setPosition(m_previewLeft, m_previewCentreY);
    m_preview->setName("jokerPreview");
}

// Can be called before show() or twice, as the null panel is skipped. The preview was made inside
// the panel, so only its pointer is released here.
void JokerPicker::removeSelf()
{
    if (m_panel)
        m_panel->removeSelf();
    m_panel.reset();
    m_preview.reset();
}

}
