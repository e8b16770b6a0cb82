/*
 * Lets the player choose a leaderboard and opens it with that choice as scene parameters. Entering
 * takes the earlier choice from the parameters, and drawing turns it into radios and checkboxes
 * kept by label in m_controls. Nothing is recorded while the player taps: the switches hold the
 * state, and onSelectLeaderboard reads them when the button is released. The map must therefore be
 * emptied before each drawing and filled again by it.
 */
#include "app/scripts/side/LeaderBoardChoice.h"

#include <algorithm>

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/side/LeaderBoards.h"
#include "app/scripts/side/SideSupport.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/Switch.h"

#include <array>
#include <utility>

namespace app {

namespace {

// These labels are shown on the screen and are also the keys of m_controls, so each must differ
// from the others and from the weekly ones below.
const char* const YOUR_OPPONENTS = "Your Opponents";
const char* const LIFETIME = "Lifetime Win Record";
const char* const WEEKLY = "Weekly Leaderboards (choose options)";
const char* const PINEAPPLE = "Pineapple";
const char* const JOKERS = "Jokers";

// The weekly radios in the order they are drawn, with the board each chooses.
const std::array<std::pair<const char*, const char*>, 4> WEEKLY_RADIOS { {
    { "This Week's Points Per Round", THIS_WEEK_ROUND_BOARD },
    { "This Week's Win Record", THIS_WEEK_WIN_BOARD },
    { "Last Week's Points Per Round", LAST_WEEK_ROUND_BOARD },
    { "Last Week's Win Record", LAST_WEEK_WIN_BOARD },
} };

// A missing key, a null or parameters that are no object give the fallback; a stored false is a
// value and is kept. The type is not checked.
nlohmann::json valueOr(const nlohmann::json& params, const char* key, nlohmann::json fallback)
{
    if (params.is_object() && params.contains(key) && !params[key].is_null())
        return params[key];
    return fallback;
}

}

std::string switchName(const std::string& label)
{
    return label + " switch";
}

LeaderBoardChoice::LeaderBoardChoice(AppContext& context)
    : Screen(context)
{
}

void LeaderBoardChoice::enter(platform::SceneEvent& event)
{
    // A board that is neither the opponents' nor the lifetime one, known or not, selects the
    // weekly radio when the controls are laid out.
    m_leaderBoardType = textField(event.params, "leaderBoardType").value_or(THIS_WEEK_ROUND_BOARD);
    m_pineapple = valueOr(event.params, "pineapple", true);
    m_jokers = valueOr(event.params, "jokers", true);
    drawScreen(event.view);
}

void LeaderBoardChoice::drawScreen(const std::shared_ptr<platform::Group>& sceneView)
{
    const std::shared_ptr<platform::Group>& view = beginDrawing(sceneView);
    // Must precede the layout: it drops the switches of the previous drawing and computes the
    // measurements the rows are built from.
    initialize();
    drawBackground(view);
    m_listHelper->drawTabBar(view, "Leaderboard Options");
    m_listHelper->addBackButton(view, "Back", [this] { onBack(); });
    layoutControls(view);
    m_listHelper->titleBarToFront();
}

void LeaderBoardChoice::layoutControls(const std::shared_ptr<platform::Group>& screen)
{
    platform::Runtime& runtime = m_context.runtime();
    platform::Display& display = runtime.display();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = runtime.contentSize();
    double width = content.width;
    // On a short screen the controls run past its bottom, so they scroll under the title bar.
    platform::ScrollViewOptions area;
    area.top = m.topLeft.y;
    area.width = width;
    area.height = content.height - m.topLeft.y;
    auto scroll = platform::ScrollView::create(runtime, area);
    screen->insert(scroll);
    const std::shared_ptr<platform::Group>& view = scroll->content();
    // The centre line of the current row, not its top, counted from the top of the scrolled
    // content; switches and labels are both centred on it.
    double line = m.verticalPadding;
    const double gap = rowGap(area.height);

    // Two parents keep the two questions apart: which kind of board, and which of the weekly ones.
    auto topRadios = display.newGroup(view);
    auto weeklyRadios = display.newGroup(view);
    bool opponent = m_leaderBoardType == OPPONENT_BOARD;
    bool lifetime = m_leaderBoardType == LIFETIME_BOARD;

    addSwitch(view, topRadios, YOUR_OPPONENTS, m.m_leftPadding, line, opponent);
    line += m.radioSize + 2 * gap;
    addSwitch(view, topRadios, LIFETIME, m.m_leftPadding, line, lifetime);
    line += m.radioSize + 2 * gap;
    addSwitch(view, topRadios, WEEKLY, m.m_leftPadding, line, !opponent && !lifetime);
    line += m.radioSize + gap;
    bool first = true;
    for (const auto& [label, board] : WEEKLY_RADIOS) {
        addSwitch(view, weeklyRadios, label, 4 * m.m_leftPadding, line, first);
        first = false;
        line += m.radioSize + gap;
    }
    for (const char* label : { PINEAPPLE, JOKERS }) {
        auto box = display.newGroup(view);
        // Comparing with true means a stored value that is no boolean leaves the box unchecked.
        // The label test compares pointers, which works because the loop walks the very constants
        // it compares with.
        bool checked = (label == PINEAPPLE ? m_pineapple : m_jokers) == true;
        // The checkbox and its label are built at the origin of their own group, which is then
        // placed as one piece a third of the way across.
        addSwitch(box, nullptr, label, 0, 0, checked);
        box->setReferencePoint(platform::ReferencePoint::CenterLeft);
        box->setPosition(0.33 * width, line);
        line += box->height() + gap;
    }

    platform::ImageButtonOptions options;
    options.defaultFile = "images/button.png";
    options.overFile = "images/button_over.png";
    options.width = width;
    options.height = m.button.height;
    options.label = "View Leaderboard";
    options.font = m.fontName;
    options.fontSize = m.fontSize;
    auto button = platform::ImageButton::create(runtime, options);
    button->onRelease = [this](const platform::ButtonEvent&) { onSelectLeaderboard(); };
    button->setReferencePoint(platform::ReferencePoint::Center);
    button->setPosition(0.5 * width, line);
    view->insert(button);
    // Extends the content one gap below the button, so the button does not end flush with the
    // bottom when scrolled fully down. This is the last of the twelve gaps rowGap counts; the
    // other eleven lie between the rows.
    auto bottomMargin = display.newRect(view, width, gap);
    bottomMargin->setReferencePoint(platform::ReferencePoint::TopLeft);
    bottomMargin->setPosition(0, platform::getBottom(*button));
}

// The room between the rows: the vertical padding, or less on a screen too short to show "View
// Leaderboard" below them otherwise (the rows take twelve gaps); never below a third of it, and then
// the rest scrolls.
double LeaderBoardChoice::rowGap(double height) const
{
    const Measurements& m = m_listHelper->getMeasurements();
    const double rows = 9 * m.radioSize; // seven radios and two checkboxes, each as tall as its control
    // The part of the height that does not shrink: the first row's offset, the rows, and the lower
    // half of the button, whose centre sits on the last line.
    const double fixed = m.verticalPadding + rows + m.button.height / 2;
    // With a padding of 10, radios of 30 and a button of 44, fixed is 302. A height of 430 would
    // allow 10.7 and is held to 10, 380 gives 6.5, and 300 would give less than nothing and is
    // raised to about 3.3.
    return std::clamp((height - fixed) / 12, m.verticalPadding / 3, m.verticalPadding);
}

// Adds one labelled switch centred on the given line: a radio if a group is passed, a checkbox if
// it is null. A radio goes into its group while its label goes straight into the view, so the
// group holds nothing but radios.
std::shared_ptr<platform::Switch> LeaderBoardChoice::addSwitch(const std::shared_ptr<platform::Group>& view,
    const std::shared_ptr<platform::Group>& radioGroup, const std::string& label, double left, double line, bool on)
{
    platform::Runtime& runtime = m_context.runtime();
    const Measurements& m = m_listHelper->getMeasurements();
    platform::SwitchOptions options;
    options.style = radioGroup ? platform::SwitchStyle::Radio : platform::SwitchStyle::Checkbox;
    options.width = m.radioSize;
    options.height = m.radioSize;
    options.initialSwitchState = on;
    auto control = platform::Switch::create(runtime, options);
    control->setName(switchName(label));
    (radioGroup ? radioGroup : view)->insert(control);
    control->setReferencePoint(platform::ReferencePoint::CenterLeft);
    control->setPosition(left, line);
    // Registers the switch for isOn; a second one under the same label would replace the first.
    m_controls[label] = control;

    // The label keeps inside the screen's width (a checkbox's box stands a third of the way across).
    double textLeft = platform::getRight(*control) + 2 * m.m_leftPadding;
    double boxLeft = radioGroup ? 0 : 0.33 * runtime.contentSize().width;
    // A checkbox's positions count from its box, so the box's own offset is taken off too. On a
    // width of 320 with a padding of 5 and switches of 30, a top radio leaves 320 - 5 - 45 = 270
    // for its label, a checkbox 320 - 5 - 105.6 - 40 = 169.4.
    double room = runtime.contentSize().width - m.m_leftPadding - boxLeft - textLeft;
    auto text = runtime.display().newText(view, { .text = label, .font = m.fontName, .fontSize = m.fontSize,
                                                    .fit = platform::TextFit::Shrink, .maxWidth = std::max(1.0, room) });
    text->setReferencePoint(platform::ReferencePoint::CenterLeft);
    text->setPosition(textLeft, line);
    return control;
}

bool LeaderBoardChoice::isOn(const std::string& label) const
{
    auto found = m_controls.find(label);
    // A label with no switch, as before the first drawing, counts as off.
    return found != m_controls.end() && found->second->isOn();
}

void LeaderBoardChoice::onSelectLeaderboard()
{
    // The opponents' and lifetime boards pass on the two card options as they came in, whatever
    // the checkboxes show; only a weekly board replaces them with the current state.
    nlohmann::json params { { "pineapple", m_pineapple }, { "jokers", m_jokers } };
    std::string board;
    if (isOn(YOUR_OPPONENTS)) {
        board = OPPONENT_BOARD;
    } else if (isOn(LIFETIME)) {
        board = LIFETIME_BOARD;
    } else {
        // Stands if no weekly radio is on. The weekly radios are looked at only here, so their
        // state has no effect while one of the other two boards is chosen.
        board = THIS_WEEK_ROUND_BOARD;
        for (const auto& [label, weekly] : WEEKLY_RADIOS) {
            if (isOn(label))
                board = weekly;
        }
        params["pineapple"] = isOn(PINEAPPLE);
        params["jokers"] = isOn(JOKERS);
    }
    params["leaderBoardType"] = board;
    m_context.runtime().gotoScene(LEADERBOARDS_SCENE, { .params = params });
}

void LeaderBoardChoice::onBack()
{
    // Leaves without parameters, so changes made on this screen are dropped.
    m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
}

void LeaderBoardChoice::initialize()
{
    m_controls.clear();
    calculateMeasurements();
}

void LeaderBoardChoice::cleanUp()
{
    endDrawing();
    // The map shares ownership of the switches, so they would outlive the drawing if it were not
    // emptied.
    m_controls.clear();
}

}
