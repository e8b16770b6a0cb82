/*
 * Shows the settings screen and writes a preference as soon as its checkbox is released.
 * drawScreen opens the settings store, then displayControls stacks the labels, checkboxes and
 * history button downwards. A checkbox passes its new state to onFourColorDeckPress or
 * onOffGameRefreshPress, and their result decides whether the box keeps that state. cleanUp drops
 * the store, after which both methods report failure.
 */
#include "app/scripts/side/SettingsDisplay.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/side/SideSupport.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/Switch.h"

namespace app {

SettingsDisplay::SettingsDisplay(AppContext& context)
    : Screen(context)
{
}

void SettingsDisplay::enter(platform::SceneEvent& event)
{
    drawScreen(event.view);
}

void SettingsDisplay::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    // Has to come before displayControls, which reads the initial checkbox states from m_settings
    // without testing it.
    m_settings.emplace(m_context.runtime().documents());
    calculateMeasurements();
    m_listHelper->drawTabBar(view, "Settings");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    auto background = drawBackground(view);
    // The background is created after the title bar and would otherwise cover it.
    background->toBack();
    displayControls(view);
    m_listHelper->titleBarToFront();
}

void SettingsDisplay::displayControls(const std::shared_ptr<platform::Group>& view)
{
    platform::Runtime& runtime = m_context.runtime();
    platform::Display& display = runtime.display();
    const Measurements& m = m_listHelper->getMeasurements();
    double left = m.topLeft.x;
    double y = m.topLeft.y;

    // Adds a checkbox at the running position and moves y below it. `left` and `y` are shared by
    // reference with the code around, so the order of the calls is the order on screen. A box 20
    // high with a padding of 5 moves y by 30.
    auto addCheckbox = [&](bool on, std::function<bool(bool)> store) {
        platform::SwitchOptions options;
        options.style = platform::SwitchStyle::Checkbox;
        options.width = m.radioSize;
        options.height = m.radioSize;
        options.initialSwitchState = on;
        auto box = platform::Switch::create(runtime, options);
        // A preference the file refused goes back to what the file holds, so the box never shows a wish.
        box->onRelease = [store = std::move(store), weak = std::weak_ptr(box)](const platform::SwitchEvent& event) {
            // The handler belongs to the box, so a shared pointer in it would make the box keep
            // itself alive; the weak one avoids that cycle.
            auto shown = weak.lock();
            // The store call stands first in the condition, so the preference is written even when
            // the box is already gone. Only the step back to the former state needs the box.
            if (!store(event.isOn) && shown)
                shown->setState(!event.isOn);
        };
        box->setReferencePoint(platform::ReferencePoint::TopLeft);
        box->setPosition(left, y);
        view->insert(box);
        y += box->height() + 2 * m.verticalPadding;
        return box;
    };

    auto fourColor = display.newText(view, { .text = FOUR_COLOR_DECK_LABEL, .font = m.fontName, .fontSize = m.fontSize });
    fourColor->setReferencePoint(platform::ReferencePoint::TopLeft);
    fourColor->setPosition(left, y);
    y += fourColor->height();
    // The box starts ticked only if the stored value equals true. Its name is the label plus a
    // suffix, "Four Color Deck switch", which keeps it distinct from the label's text.
    addCheckbox(m_settings->getFourColor() == true, [this](bool on) { return onFourColorDeckPress(on); })
        ->setName(std::string(FOUR_COLOR_DECK_LABEL) + " switch");

    auto refresh = display.newText(view, { .text = REFRESH_GAME_SCREEN_LABEL, .font = m.fontName, .fontSize = m.fontSize });
    refresh->setReferencePoint(platform::ReferencePoint::CenterLeft);
    refresh->setPosition(left, y);
    y += refresh->height();
    addCheckbox(m_settings->getGameScreenRefresh() == true, [this](bool on) { return onOffGameRefreshPress(on); })
        ->setName(std::string(REFRESH_GAME_SCREEN_LABEL) + " switch");

    platform::ImageButtonOptions options;
    options.defaultFile = "images/button.png";
    options.overFile = "images/button_over.png";
    options.width = 0.6 * runtime.contentSize().width;
    options.height = m.button.height;
    options.label = "Download History";
    options.font = m.fontName;
    options.fontSize = m.fontSize;
    auto history = platform::ImageButton::create(runtime, options);
    history->onRelease = [this](const platform::ButtonEvent&) { goToHistoryDownload(); };
    history->setReferencePoint(platform::ReferencePoint::TopLeft);
    history->setPosition(left, y);
    view->insert(history);
}

// Testing m_settings first means a press without an open store returns false, which makes the
// checkbox flip back.
bool SettingsDisplay::onFourColorDeckPress(bool on)
{
    return m_settings && m_settings->setFourColor(on);
}

bool SettingsDisplay::onOffGameRefreshPress(bool on)
{
    return m_settings && m_settings->setGameScreenRefresh(on);
}

void SettingsDisplay::goToHistoryDownload()
{
    m_context.runtime().urlOpener().open(m_context.config().m_historyUrl);
}

void SettingsDisplay::onBack()
{
    m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE, { .params = nlohmann::json::object() });
}

void SettingsDisplay::cleanUp()
{
    endDrawing();
    m_settings.reset();
}

}
