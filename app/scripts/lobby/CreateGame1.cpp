/*
 * Lists the scoring rule sets and sends the player on with the one picked. Entering stores the
 * caller's opponent and then draws, which reads the sets from the settings into m_sets and adds
 * one list row for each. Rows and handlers refer to a set by its index in m_sets, so the vector
 * and the list must keep the same order. Choosing, viewing and adding each build parameters, pass
 * them through withOpponent and change scene.
 */
#include "app/scripts/lobby/CreateGame1.h"

#include "app/scripts/lobby/CreateGame2.h"
#include "records/ScoringRules.h"
#include "app/scripts/shell/AppContext.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ListView.h"

#include <algorithm>

namespace app {

namespace {

constexpr const char* SELECT_OPPONENT_SCENE = "scripts.CreateGameSelectOpponent";
constexpr const char* CREATE_GAME3_SCENE = "scripts.CreateGame3";

}

CreateGame1::CreateGame1(AppContext& context)
    : Screen(context)
{
}

// The parameters are read before drawing, so the opponent is in place before a button or row can
// be used.
void CreateGame1::enter(platform::SceneEvent& event)
{
    initialize(event.params);
    drawScreen(event.view);
}

void CreateGame1::initialize(const nlohmann::json& params)
{
    // Parameters that are no object, or lack the key, leave the opponent null, which also clears
    // one kept from an earlier visit.
    m_opponent = params.is_object() && params.contains("opponent") ? params.at("opponent") : nlohmann::json();
}

void CreateGame1::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    calculateMeasurements();
    drawBackground(view);

    m_listHelper->drawTabBar(view, "Scoring Rules");
    m_listHelper->addBackButton(view, "Back", [this] { goBack(); });
    m_listHelper->addButton(view, "add", [this] { addCustomSet(); });
    drawList(view);
    // Last, because the list was inserted after the title bar and would otherwise lie over it.
    m_listHelper->titleBarToFront();
}

void CreateGame1::drawList(const std::shared_ptr<platform::Group>& view)
{
    platform::ListViewOptions options = listBelowTitleBar();
    options.overColour = platform::WHITE;
    m_list = platform::ListView::create(m_context.runtime(), options);
    m_list->setName("rules list");
    view->insert(m_list);
    // Set before the rows go in, so that a row has its drawing handler from the start.
    m_list->onRowRender = [this](const platform::RowRenderEvent& event) { drawRow(event); };
    m_list->onRowTouch = [this](const platform::RowTouchEvent& event) { onRowTouch(event); };

    std::optional<SaveToFile>& settings = m_context.state().m_settings;
    // Without settings an empty object stands in for the player's saved data.
    m_sets = listRuleSets(settings ? settings->get() : nlohmann::json::object());
    for (const auto& set : m_sets)
        m_list->insertRow({ .params = set.text() });
}

void CreateGame1::drawRow(const platform::RowRenderEvent& event)
{
    // A render event for an index beyond m_sets is ignored, as it would read past the vector.
    if (event.index >= m_sets.size())
        return;
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    double width = runtime.contentSize().width;
    double centerY = 0.5 * event.row.height;
    const std::string& name = m_sets[event.index].name;

    platform::ImageButtonOptions eyeOptions;
    eyeOptions.defaultFile = "images/eye.png";
    eyeOptions.overFile = "images/eye.png";
    // The eye scales with the content width: at 1000 wide it is 80 by 52.
    eyeOptions.width = 0.08 * width;
    eyeOptions.height = 0.65 * eyeOptions.width;
    auto eye = platform::ImageButton::create(runtime, eyeOptions);
    eye->setName("eye " + name);
    eye->setReferencePoint(platform::ReferencePoint::CenterLeft);
    eye->setPosition(m.m_leftPadding, centerY);
    // Copied out of the event, which is only lent for this call, while the button handler runs
    // later.
    size_t index = event.index;
    eye->onRelease = [this, index](const platform::ButtonEvent&) { viewSet(index); };
    event.view->insert(eye);

    // A typed name, wrapped in the room between the eye and the arrow, then shrunk and cut to the row's
    // height: names that begin alike differ at their end, so the end is kept where the row has room for it.
    double labelLeft = m.m_leftPadding + eyeOptions.width + m.m_leftPadding;
    // What is left between eye and arrow, with a padding on both sides of each. With width 1000,
    // padding 20 and arrow 30, labelLeft is 120 and the room is 1000 - 20 - 30 - 20 - 120 = 810.
    // The floor of 1 keeps the width positive on a very narrow screen.
    double labelRoom = std::max(1.0, width - m.m_leftPadding - m.arrow.width - m.m_leftPadding - labelLeft);
    auto label = runtime.display().newText(event.view,
        { .text = name, .font = m_context.state().m_font, .fontSize = 1.5 * m.fontSize, .colour = platform::BLACK,
            .fit = platform::TextFit::Wrap, .maxWidth = labelRoom, .maxHeight = 0.9 * event.row.height });
    label->setReferencePoint(platform::ReferencePoint::CenterLeft);
    label->setPosition(labelLeft, centerY);

    auto arrow = runtime.display().newImage(event.view, "images/rowArrow.png", m.arrow.width, m.arrow.height);
    arrow->setReferencePoint(platform::ReferencePoint::CenterRight);
    arrow->setPosition(width - m.m_leftPadding, centerY);
}

// The list reports a release and then a tap for one lifted finger: the release alone chooses.
void CreateGame1::onRowTouch(const platform::RowTouchEvent& event)
{
    if (event.phase == platform::RowTouchPhase::Release)
        chooseSet(event.index);
}

// Takes the parameters by value, so callers can move theirs in. A null opponent adds no key at
// all, and the next screen then sees it as absent.
nlohmann::json CreateGame1::withOpponent(nlohmann::json params) const
{
    if (!m_opponent.is_null())
        params["opponent"] = m_opponent;
    return params;
}

void CreateGame1::chooseSet(size_t index)
{
    if (index >= m_sets.size())
        return;
    m_context.runtime().gotoScene(CREATE_GAME3_SCENE, { .params = withOpponent({ { "scoring", m_sets[index].text() } }) });
}

void CreateGame1::viewSet(size_t index)
{
    if (index >= m_sets.size())
        return;
    const ScoringRuleSet& set = m_sets[index];
    if (m_context.state().m_analytics)
        m_context.state().m_analytics->track("Create Game View Scoring");
    // A built-in name makes the set view-only; the editor offers its check button only when
    // "editable" is true.
    nlohmann::json params = { { "scoring", set.data }, { "name", set.name },
        { "editable", !ScoringRules::isBuiltinName(set.name) } };
    m_context.runtime().gotoScene(CREATE_GAME2_SCENE, { .params = withOpponent(std::move(params)) });
}

void CreateGame1::addCustomSet()
{
    if (m_context.state().m_analytics)
        m_context.state().m_analytics->track("Custom Scoring");
    // A new set starts from the default set's values. Its name, together with "editable", makes
    // CreateGame2 open directly in edit mode.
    nlohmann::json params = { { "scoring", ScoringRules::builtinSet(BuiltinSet::DEFAULT).data },
        { "name", CUSTOM_SET_NAME }, { "editable", true } };
    m_context.runtime().gotoScene(CREATE_GAME2_SCENE, { .params = withOpponent(std::move(params)) });
}

void CreateGame1::goBack()
{
    m_context.runtime().gotoScene(SELECT_OPPONENT_SCENE);
}

void CreateGame1::cleanUp()
{
    endDrawing();
    m_list.reset();
}

}
