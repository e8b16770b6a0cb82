/*
 * Shows one scrolling block of text with a website button and a EULA button beneath it. Entering
 * sets the control look and draws; drawScreen lays out the chrome, then the scroll view, then its
 * content from top to bottom. The text is put together by aboutText, which needs no screen, from
 * the build's texts, the version in the state and the configured website address.
 */
#include "app/scripts/side/About.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/side/SideSupport.h"
#include "platform/Runtime.h"
#include "platform/controls/ControlLook.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ScrollView.h"

namespace app {

std::string aboutText(const AboutTexts& texts, int version, const std::string& websiteUrl)
{
    std::string text = texts.m_makerName + " " + texts.m_productName + "\n";
    text += texts.m_copyright + "\n";
    text += "Version: " + std::to_string(version) + "\n";
    text += "\n";
    text += "Thank you for playing " + texts.m_productName + ".  Questions, ideas and trouble reports are welcome at "
        + texts.m_supportEmail + ".\n";
    text += "\nAttribution:\n";
    // Each credit is followed by an empty line, which also sets the last one apart from the
    // website line.
    for (const auto& credit : texts.m_credits)
        text += credit + "\n\n";
    text += "Visit " + websiteUrl + " for news of " + texts.m_productName + ".";
    return text;
}

About::About(AppContext& context, AboutTexts texts)
    : Screen(context)
    , m_texts(std::move(texts))
{
}

void About::enter(platform::SceneEvent& event)
{
    // From the first visit on, every control the app makes takes the iOS look.
    platform::setControlLook(m_context.runtime(), platform::ControlLook::Ios);
    drawScreen(event.view);
}

void About::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    // This has to come first: it replaces m_listHelper, and the measurements and title bar below
    // belong to the new one.
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    m_listHelper->drawTabBar(view, "About");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });

    platform::Runtime& runtime = m_context.runtime();
    platform::Display& display = runtime.display();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    platform::ScrollViewOptions options;
    options.top = m.topLeft.y;
    options.width = content.width;
    // The scroll view starts at the top of the content area, so its height is cut by the same
    // amount to end at the bottom of the screen: 480 high with a top of 60 leaves 420.
    options.height = content.height - m.topLeft.y;
    auto scroll = platform::ScrollView::create(runtime, options);
    view->insert(scroll);
    // Drawn before the text and buttons so that it lies behind them.
    drawBackground(scroll->content());

    auto block = display.newText(scroll->content(),
        { .text = aboutText(m_texts, m_context.state().m_version, m_context.config().m_websiteUrl), .font = m.fontName,
            .fontSize = m.fontSize, .wrapWidth = 0.9 * content.width });
    block->setReferencePoint(platform::ReferencePoint::TopLeft);
    block->setPosition(0, 0);

    platform::ImageButtonOptions go;
    go.defaultFile = "images/button.png";
    go.overFile = "images/button_over.png";
    go.width = m.button.width;
    go.height = m.button.height;
    go.label = "Go";
    go.fontSize = 0.35 * m.button.height;
    auto button = platform::ImageButton::create(runtime, go);
    button->onRelease = [this](const platform::ButtonEvent&) { goToWebsite(); };
    button->setReferencePoint(platform::ReferencePoint::Center);
    // Buttons are placed by their centre, so one full button height below the text leaves a gap of
    // half a button: text 400 high and a button of 40 give a centre at 440 and a top edge at 420.
    double line = block->height() + m.button.height;
    button->setPosition(0.33 * content.width, line);
    scroll->insert(button);

    if (m_context.state().m_manager) {
        // A named point is needed because addEulaButton takes it by non-const reference. It shares
        // the website button's line, so the two stand side by side.
        Point eula { 0.66 * content.width, line };
        m_context.state().m_manager->addEulaButton(eula, m.button.width, m.button.height, scroll->content());
    }
    // The scroll view was inserted after the title bar, so the bar is raised again at the end.
    m_listHelper->titleBarToFront();
}

void About::goToWebsite()
{
    m_context.runtime().urlOpener().open(m_context.config().m_websiteUrl);
}

void About::onBack()
{
    m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE, { .params = nlohmann::json::object() });
}

void About::cleanUp()
{
    endDrawing();
}

}
