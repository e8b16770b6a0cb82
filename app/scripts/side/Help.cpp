/*
 * Draws one page of the help tour and moves between pages. The page number given at construction
 * selects the picture, the neighbouring scenes and the button at the right of the title bar. The
 * parameters stored on entry are passed along by every move, and leaving at either end leads to
 * the list of games or to the login.
 */
#include "app/scripts/side/Help.h"

#include "app/scripts/shell/AppContext.h"
#include "platform/Runtime.h"

#include <array>

namespace app {

namespace {

constexpr double PICTURE_WIDTH = 362;
constexpr double PICTURE_HEIGHT = 640;
const platform::Colour BACKGROUND_GREY { 115, 115, 115, 255 };

// Both tables are indexed by page - 1, so a page must hold the same place in each.
const std::array<const char*, HELP_PAGES> SCENES { HELP_SCENE, HELP2_SCENE, HELP3_SCENE, HELP4_SCENE, HELP5_SCENE };
const std::array<const char*, HELP_PAGES> PICTURES { "images/help_misset.png", "images/help_gameplay.png",
    "images/help_royalties.png", "images/help_listscreen.png", "images/help_gamescreen.png" };

}

platform::Size helpPictureSize(double contentWidth, double contentHeight, double toolbarHeight)
{
    // Fills the width first and, if that is too tall, fits the height instead, keeping the
    // proportions. For 320 by 480 with a toolbar of 50, the full width needs a height of about 566
    // but 430 is left, so the picture becomes about 243 by 430.
    platform::Size size { contentWidth, contentWidth * PICTURE_HEIGHT / PICTURE_WIDTH };
    double available = contentHeight - toolbarHeight;
    if (available < size.height)
        size = { available * PICTURE_WIDTH / PICTURE_HEIGHT, available };
    return size;
}

std::string helpSceneName(int page)
{
    // Pages count from 1; at() throws for a page outside 1 to 5, and page 0 wraps to a huge index.
    return SCENES.at(static_cast<size_t>(page - 1));
}

std::string helpPicture(int page)
{
    return PICTURES.at(static_cast<size_t>(page - 1));
}

Help::Help(AppContext& context, int page)
    : Screen(context)
    , m_page(page)
{
}

void Help::enter(platform::SceneEvent& event)
{
    m_values = event.params;
    drawScreen(event.view);
}

void Help::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    const Measurements& m = m_listHelper->getMeasurements();
    m_listHelper->drawTabBar(view, "Help");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    // The last page shows a check instead of Next, but both call onNext, which ends the tour
    // there.
    if (m_page < HELP_PAGES)
        m_listHelper->addNextButton(view, "Next", [this] { onNext(); });
    else
        m_listHelper->addButton(view, "check", [this] { onNext(); });

    platform::Display& display = m_context.runtime().display();
    platform::Size content = m_context.runtime().contentSize();
    drawBackground(view, BACKGROUND_GREY);

    platform::Size size = helpPictureSize(content.width, content.height, m.toolbarHeight);
    auto picture = display.newImage(view, helpPicture(m_page), size.width, size.height);
    picture->setName(helpPicture(m_page));
    picture->setReferencePoint(platform::ReferencePoint::TopCenter);
    picture->setPosition(0.5 * content.width, m.topLeft.y);
    // The background and picture were added after the title bar and would otherwise cover it.
    m_listHelper->titleBarToFront();
}

void Help::onBack()
{
    leaveTo(m_page == 1 ? endOfTour() : helpSceneName(m_page - 1));
}

void Help::onNext()
{
    leaveTo(m_page == HELP_PAGES ? endOfTour() : helpSceneName(m_page + 1));
}

void Help::leaveTo(const std::string& scene)
{
    m_context.runtime().gotoScene(scene, { .params = m_values });
}

std::string Help::endOfTour() const
{
    const auto& playerID = m_context.state().m_playerID;
    // An empty player ID counts as not logged in, just like a missing one.
    return playerID && !playerID->empty() ? LIST_OF_GAMES_SCENE : LOGIN_SCENE;
}

void Help::cleanup()
{
    endDrawing();
}

}
