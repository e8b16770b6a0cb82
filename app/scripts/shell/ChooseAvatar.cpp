/*
 * Shows the avatars as a list and adds the chosen one to the account form. The form arrives as the
 * scene's parameters, is held in m_values, and leaves as JSON in either direction: forward with
 * the new choice after a tap, or back to the entry screen. Rows carry the avatar id as their
 * parameter, which both the drawing and the touch handler read.
 */
#include "app/scripts/shell/ChooseAvatar.h"

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Avatar.h"
#include "app/scripts/shell/AvatarSheet.h"
#include "app/scripts/shell/CreateLogin.h"
#include "app/scripts/shell/CreateLogin2.h"
#include "app/scripts/shell/WayInWidgets.h"
#include "platform/Runtime.h"
#include "platform/controls/ListView.h"

namespace app {

ChooseAvatar::ChooseAvatar(AppContext& context)
    : Screen(context)
{
}

ChooseAvatar::~ChooseAvatar() = default;

void ChooseAvatar::enter(platform::SceneEvent& event)
{
    initialize(event.params);
    drawScreen(event.view);
}

// A record that is no valid form is replaced by an empty form, so nothing from an earlier visit
// remains.
void ChooseAvatar::initialize(const nlohmann::json& params)
{
    m_values = AccountForm::fromJson(params).value_or(AccountForm {});
}

void ChooseAvatar::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    // drawRow takes its pictures from this object, so it must exist before the list has rows to
    // draw.
    m_avatarImages = std::make_unique<Avatar>(m_context.runtime().display());
    drawBackground(view);
    m_listHelper->drawTabBar(view, "Select An Avatar");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    drawList(view);
    m_listHelper->titleBarToFront();
}

void ChooseAvatar::drawList(const std::shared_ptr<platform::Group>& view)
{
    // Down to the screen's bottom edge: a list the title bar's height shorter than the screen would reach
    // past it by the status bar's height, and its last row would never show whole.
    platform::ListViewOptions options = listBelowTitleBar();
    options.backgroundColour = platform::WHITE;
    options.rowColour = platform::WHITE;
    options.overColour = platform::WHITE;
    m_list = platform::ListView::create(m_context.runtime(), options);
    // Both handlers are set before the first row goes in, so no row can be rendered without one.
    m_list->onRowRender = [this](const platform::RowRenderEvent& event) { drawRow(event); };
    m_list->onRowTouch = [this](const platform::RowTouchEvent& event) { onRowTouch(event); };
    view->insert(m_list);
    // Rows follow the frame order of the atlas, which is the text order of the ids: "1", "10" and
    // so on to "16", then "2".
    for (const auto& [id, frame] : AvatarSheet::getWholeFrameIndex())
        m_list->insertRow({ .params = id });
}

void ChooseAvatar::drawRow(const platform::RowRenderEvent& event)
{
    const Measurements& m = m_listHelper->getMeasurements();
    // A row 50 high gets a picture of 40 centred at 25, which leaves 5 above and below.
    double side = 0.8 * m.rowHeight;
    double middle = 0.5 * event.row.height;
    auto picture = m_avatarImages->getAvatar(event.row.params, event.view);
    picture->setSize(side, side);
    picture->setReferencePoint(platform::ReferencePoint::CenterLeft);
    picture->setPosition(m.m_leftPadding, middle);
    // Reading the parameter as a text would throw for another type; drawList inserts only texts.
    picture->setName("avatar " + event.row.params.get<std::string>());
    auto arrow = m_context.runtime().display().newImage(event.view, "images/rowArrow.png", m.arrow.width, m.arrow.height);
    arrow->setReferencePoint(platform::ReferencePoint::CenterRight);
    arrow->setPosition(m_context.runtime().contentSize().width - m.m_leftPadding, middle);
}

void ChooseAvatar::onRowTouch(const platform::RowTouchEvent& event)
{
    // Only the release counts, so the other phases of a touch choose nothing.
    if (event.phase != platform::RowTouchPhase::Release || !event.row.params.is_string())
        return;
    // Replaces an avatar that the form may already hold.
    m_values.set("avatar", event.row.params.get<std::string>());
    m_context.runtime().gotoScene(CREATE_LOGIN2_SCENE, { .params = m_values.toJson() });
}

// The form goes along so that the entry screen can fill its fields again.
void ChooseAvatar::onBack()
{
    m_context.runtime().gotoScene(CREATE_LOGIN_SCENE, { .params = m_values.toJson() });
}

void ChooseAvatar::exit(platform::SceneEvent&)
{
    cleanup();
}

// Lets go of the list before the pictures that its row handler draws with. m_values stays until
// the next initialize.
void ChooseAvatar::cleanup()
{
    endDrawing();
    m_list.reset();
    m_avatarImages.reset();
}

}
