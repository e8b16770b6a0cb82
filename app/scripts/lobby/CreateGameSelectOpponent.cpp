/*
 * Shows a scrolling list of possible opponents and passes the tapped one on to the next step of a
 * new game. Three bottom buttons choose where the players come from; each source posts to its own
 * server script, and the reply ends in buildList, which replaces both m_opponents and the list
 * view. Rows carry only an index into m_opponents, so the two must change together. A null
 * m_listView means that no list is up yet, which the other methods test for before they hide or
 * remove it.
 */
#include "app/scripts/lobby/CreateGameSelectOpponent.h"

#include <algorithm>

#include "app/scripts/lobby/CreateGame3.h"
#include "records/ScoringRules.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/shell/Avatar.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TextField.h"

namespace app {

namespace {

using Json = nlohmann::json;

const platform::Colour AVATAR_FILL { 251, 188, 49, 255 };

// The rules list, reached by name only.
constexpr const char* RULES_LIST = "scripts.CreateGame1";

// Key under which a row carries its index into m_opponents; buildList writes it, drawRow and
// onRowTouch read it back.
constexpr const char* ROW_INDEX = "opponent";

// Building the address also reports it to the analytics, so this is to be called once for each
// request and not merely to look up a URL.
std::string opponentsUrl(AppContext& context, const std::string& script)
{
    std::string url = context.scriptUrl(script);
    if (context.state().m_analytics)
        context.state().m_analytics->track(url);
    return url;
}

// The reference point is set first because x and y are meant for that point of the object, not for
// its default one.
void place(platform::DisplayObject& object, platform::ReferencePoint point, double x, double y)
{
    object.setReferencePoint(point);
    object.setPosition(x, y);
}

}

CreateGameSelectOpponent::CreateGameSelectOpponent(AppContext& context)
    : Screen(context)
{
}

// Defined here and not in the header, because destroying the unique_ptr to Avatar needs the
// complete type, which the header only declares.
CreateGameSelectOpponent::~CreateGameSelectOpponent() = default;

void CreateGameSelectOpponent::enter(platform::SceneEvent&)
{
    drawScreen();
}

void CreateGameSelectOpponent::exit(platform::SceneEvent&)
{
    cleanUp();
}

// Without a player id this is an empty text, which is then what the requests send and what
// buildList compares with.
std::string CreateGameSelectOpponent::me() const
{
    return m_context.state().m_playerID.value_or("");
}

void CreateGameSelectOpponent::drawScreen()
{
    beginDrawing();
    initialize();
    calculateMeasurements();
    drawBackground();
    m_listHelper->drawTabBar(layer(), "Past Opponents");
    m_listHelper->addBackButton(layer(), "Back", [this] { goBack(); });
    // The first list is asked for at once, so entering the screen and pressing "Past" run the same
    // method. The buttons are drawn without waiting for the reply.
    requestPastOpponents();
    drawBottomButtons();
    m_listHelper->titleBarToFront();
    bottomButtonsToFront();
}

void CreateGameSelectOpponent::initialize()
{
    // drawRow uses the avatars without a null test, so they must exist before the first list is
    // built; cleanUp drops them again after the list is gone.
    m_avatars = std::make_unique<Avatar>(m_context.runtime().display());
}

void CreateGameSelectOpponent::calculateMeasurements()
{
    Screen::calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    double width = m_context.runtime().contentSize().width;
    // The arrow keeps a fixed shape of 1 to 1.44: on a width of 1000 it is 30 wide and 43.2 high.
    // A third of the width for each bottom button lets the three fill the row exactly.
    m.arrow = { 0.03 * width, 1.44 * 0.03 * width };
    m.m_screenEntries["browseButton"] = width / 3;
    m.m_screenEntries["avatar"] = 0.55 * m.rowHeight;
}

// An unknown name gives 0 instead of throwing, so a mistyped name shows up as an element without
// size.
double CreateGameSelectOpponent::measure(const char* name) const
{
    const auto& entries = m_listHelper->getMeasurements().m_screenEntries;
    auto found = entries.find(name);
    return found == entries.end() ? 0 : found->second;
}

// ---- the bottom buttons

void CreateGameSelectOpponent::drawBottomButtons()
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    // "Search" reports nothing here, since it only opens the field; the report is made when the
    // search button is pressed.
    const std::pair<const char*, std::function<void()>> buttons[] = {
        { "Past", [this] { track("Past Opponents"); requestPastOpponents(); } },
        { "Browse", [this] { track("Browse Opponents"); browse(); } },
        { "Search", [this] { showSearchField(); } },
    };
    double left = 0;
    for (const auto& [label, action] : buttons) {
        platform::ImageButtonOptions options { .defaultFile = "images/button.png", .overFile = "images/button_over.png",
            .width = measure("browseButton"), .height = m.button.height, .label = label, .font = m.fontName,
            .fontSize = m.fontSize };
        auto button = platform::ImageButton::create(m_context.runtime(), options);
        // The buttons stand side by side on the lower edge: on a width of 900 their left edges are
        // 0, 300 and 600.
        place(*button, platform::ReferencePoint::BottomLeft, left, content.height);
        // The action is captured by copy, because the array it comes from ends with this method
        // while the button lives on.
        button->onPress = [action](const platform::ButtonEvent&) { action(); };
        layer()->insert(button);
        // Kept so that they can be raised again whenever a new list has been inserted over them.
        m_bottomButtons.push_back(button);
        left += measure("browseButton");
    }
}

void CreateGameSelectOpponent::bottomButtonsToFront()
{
    for (const auto& button : m_bottomButtons)
        button->toFront();
}

// ---- the three lists

void CreateGameSelectOpponent::send(const std::string& script, FormBody body, std::function<void(const std::string&)> onReply)
{
    // The reply is narrowed to its body before it is passed on. No listener lifetime is set here,
    // unlike the request in CreateGame3, which asks to be answered for as long as the app runs.
    m_context.requests().requestWithRetry(opponentsUrl(m_context, script), RequestMethod::POST,
        [onReply = std::move(onReply)](const platform::HttpReply& reply) { onReply(reply.body); },
        RequestParams { .body = std::move(body) });
}

void CreateGameSelectOpponent::requestPastOpponents()
{
    // On the first call there is no list and nothing to clear. The search field needs no test of
    // its own, because showSearchField opens it only while a list exists, and that list is merely
    // hidden behind it.
    if (m_listView) {
        removeList();
        hideSearchField();
    }
    m_listHelper->startSpinner(layer());
    FormBody body;
    body.add("playerID", me());
    body.add("sort", 0);
    body.add("key", m_context.state().m_key);
    body.add("version", m_context.state().m_version);
    send("getOpponents.php", std::move(body), [this](const std::string& reply) {
        m_listHelper->stopSpinner();
        // A refusal is reported, yet the list is still built, so the player has at least the
        // random opponent to choose and the bottom buttons keep working.
        sayRefusal(reply);
        m_listHelper->drawTabBar(layer(), "Past Opponents");
        buildList(reply);
    });
}

void CreateGameSelectOpponent::browse()
{
    // From here until the reply m_listView is null, so a press on "Search" in the meantime does
    // nothing.
    if (m_listView) {
        removeList();
        hideSearchField();
    }
    m_listHelper->startSpinner(layer());
    // No player id is sent, so the reply may well hold the player's own record; buildList takes it
    // out.
    FormBody body;
    body.add("key", m_context.state().m_key);
    body.add("version", m_context.state().m_version);
    send("browseOpponents.php", std::move(body), [this](const std::string& reply) {
        m_listHelper->stopSpinner();
        sayRefusal(reply);
        // The title changes with the reply and not with the press, so it names the list that is
        // actually shown.
        m_listHelper->drawTabBar(layer(), "Browse Opponents");
        buildList(reply);
    });
}

void CreateGameSelectOpponent::showSearchField()
{
    // While a request is under way there is no list to hide. Opening the field then would put it
    // under the list that the reply builds.
    if (!m_listView)
        return;
    m_listHelper->drawTabBar(layer(), "Search");
    // The old list is hidden, not removed: a non-null m_listView is what lets "Past" and "Browse"
    // clear the search field later.
    m_listView->setVisible(false);
    // Field and button are made on first use and kept until cleanUp; later visits only show them
    // again, and no code here empties the typed text.
    if (!m_searchField) {
        drawSearchField();
        return;
    }
    m_searchField->setVisible(true);
    m_searchButton->setVisible(true);
    // A list built since the last search was inserted after the field, so both controls have to be
    // raised above it.
    m_searchField->toFront();
    m_searchButton->toFront();
}

void CreateGameSelectOpponent::drawSearchField()
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Runtime& runtime = m_context.runtime();
    platform::Size content = runtime.contentSize();
    platform::TextInputOptions options;
    options.left = 0;
    // The field starts right below the title bar and spans the width; its height is used again to
    // place the button under it.
    options.top = m.topLeft.y;
    options.width = content.width;
    options.height = m.textBox.height;
    options.font = m.fontName;
    options.fontSize = m.fontSize;
    options.align = platform::TextAlign::Left;
    m_searchField = platform::TextField::create(runtime, options);
    m_searchField->setName("Search Field");
    // Return only closes the keyboard; the button below the field searches.
    m_searchField->onUserInput = [&runtime](const platform::TextEditEvent& event) {
        if (event.phase == platform::EditPhase::Submitted)
            platform::dismissKeyboard(runtime);
    };
    layer()->insert(m_searchField);

    platform::ImageButtonOptions button { .defaultFile = "images/button.png", .overFile = "images/button_over.png",
        .width = 4 * m.button.width, .height = m.button.height, .label = "Search", .font = m.fontName,
        .fontSize = m.fontSize };
    m_searchButton = platform::ImageButton::create(runtime, button);
    // With the list top at 100 and a text box 40 high, the button hangs from 140, its right edge
    // on that of the screen.
    place(*m_searchButton, platform::ReferencePoint::TopRight, content.width, m.topLeft.y + m.textBox.height);
    m_searchButton->onPress = [this](const platform::ButtonEvent&) {
        track("Search Opponents");
        search();
    };
    layer()->insert(m_searchButton);
}

void CreateGameSelectOpponent::search()
{
    platform::dismissKeyboard(m_context.runtime());
    std::string text = m_searchField->text();
    // An empty text sends nothing. The check stands before the spinner starts, because only a
    // reply stops it.
    if (text.empty())
        return;
    m_listHelper->startSpinner(layer());
    FormBody body;
    body.add("search", text);
    body.add("key", m_context.state().m_key);
    body.add("playerID", me());
    send("searchOpponents.php", std::move(body), [this](const std::string& reply) {
        m_listHelper->stopSpinner();
        // A refused text stays in its field, as after a failed search, so that it can be mended.
        if (sayRefusal(reply))
            return;
        // Only an accepted reply clears the old list and the field; until then both stay as they
        // were, the list hidden.
        removeList();
        hideSearchField();
        m_listHelper->drawTabBar(layer(), "Search");
        buildList(reply);
    });
}

bool CreateGameSelectOpponent::sayRefusal(const std::string& reply)
{
    std::optional<std::string> refusal = refusalMessage(reply);
    // An empty reason counts as no refusal, since there would be nothing to say; the caller then
    // treats the reply as a list.
    if (!refusal || refusal->empty())
        return false;
    m_context.runtime().showAlert(REFUSAL_TITLE, *refusal, { "OK" });
    return true;
}

void CreateGameSelectOpponent::removeList()
{
    if (!m_listView)
        return;
    // The view is taken off the display before the reference is dropped; the null pointer then
    // tells the other methods that no list is up.
    m_listView->removeSelf();
    m_listView.reset();
}

void CreateGameSelectOpponent::hideSearchField()
{
    // Field and button are null until the first search, so each is tested. The keyboard is closed
    // first, so that it does not stay up for a field out of sight.
    if (m_searchField) {
        platform::dismissKeyboard(m_context.runtime());
        m_searchField->setVisible(false);
    }
    if (m_searchButton)
        m_searchButton->setVisible(false);
}

void CreateGameSelectOpponent::buildList(const std::string& body)
{
    // Two requests can be under way at once, for instance after "Past" and "Browse" in quick
    // succession. The later reply then finds the list of the earlier one and has to replace it.
    removeList();
    platform::Size content = m_context.runtime().contentSize();
    m_opponents.clear();
    // The random opponent is put in before the reply is read, so index 0 is filled even when the
    // reply holds no players.
    m_opponents.push_back(OpponentRecord::fromJson(OpponentRecord::randomRecord()));
    for (OpponentRecord& opponent : opponentsFromReply(body)) {
        // Nobody plays against himself: for player "9", a reply with "7" and "9" gives two rows,
        // the random one and "7".
        if (opponent.playerID != me())
            m_opponents.push_back(std::move(opponent));
    }
    platform::ListViewOptions options = listBelowTitleBar();
    // The list ends where the bottom buttons start, so that its last row can be scrolled into sight.
    options.height -= m_listHelper->getMeasurements().button.height;
    // A row is a sixth of the full content height, though the list itself is shorter than that.
    options.rowHeight = content.height / 6;
    options.overColour = platform::WHITE;
    m_listView = platform::ListView::create(m_context.runtime(), options);
    // The handlers are set and m_listView is assigned before any row is inserted, because drawRow
    // asks m_listView for its width.
    m_listView->onRowRender = [this](const platform::RowRenderEvent& event) { drawRow(event); };
    m_listView->onRowTouch = [this](const platform::RowTouchEvent& event) { onRowTouch(event); };
    layer()->insert(m_listView);
    for (size_t index = 0; index < m_opponents.size(); ++index)
        m_listView->insertRow({ .params = { { ROW_INDEX, index } } });
    // The list was inserted last and would lie over the title bar and the bottom buttons, so both
    // are raised again.
    m_listHelper->titleBarToFront();
    bottomButtonsToFront();
}

// ---- a row

void CreateGameSelectOpponent::drawRow(const platform::RowRenderEvent& event)
{
    // A row without the index gets the number of opponents as its value, one past the last, and so
    // fails the range test below like an outdated index.
    size_t index = event.row.params.value(ROW_INDEX, m_opponents.size());
    if (index >= m_opponents.size())
        return;
    const OpponentRecord& opponent = m_opponents[index];
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Display& display = m_context.runtime().display();
    const std::shared_ptr<platform::Group>& row = event.view;
    double height = event.row.height;
    double diameter = measure("avatar");

    auto circle = display.newCircle(row, 0.5 * diameter);
    circle->setFillColour(AVATAR_FILL);
    circle->setPosition(m.m_leftPadding + 0.5 * diameter, 0.5 * height);
    // The random opponent is drawn with -1 in place of its record's avatarID.
    auto picture = m_avatars->getAvatar(opponent.isRandom() ? Json(-1) : opponent.avatarID, row);
    // The picture takes three quarters of the circle's diameter, which leaves a coloured rim of
    // one eighth on each side.
    picture->setSize(0.75 * diameter, 0.75 * diameter);
    picture->setPosition(circle->x(), circle->y());

    // Padding, circle and padding again: with a padding of 10 and a diameter of 50 the texts begin
    // at 70.
    double textLeft = m.m_leftPadding + diameter + m.m_leftPadding;
    // The alias and location keep left of the record column (or of the row's end).
    double textRight = m_listView->viewWidth() - m.m_leftPadding;
    // The random opponent has neither arrow nor record, so its alias may run to the padding at the
    // row's end.
    if (!opponent.isRandom()) {
        auto arrow = display.newImage(row, "images/rowArrow.png", m.arrow.width, m.arrow.height);
        place(*arrow, platform::ReferencePoint::CenterRight, m_listView->viewWidth() - m.m_leftPadding, 0.5 * height);
        textRight = drawRecordColumn(row, opponent, platform::getLeft(*arrow) - m.m_leftPadding, height) - m.m_leftPadding;
    }
    // The alias is whom the player chooses: one too long for its line takes a second one (shrunk, at the floor
    // cut, past that) and the location moves down by as much; the location keeps to one line.
    double room = std::max(1.0, textRight - textLeft);
    auto alias = display.newText(row, { .text = opponent.alias, .font = m.fontName, .fontSize = 1.1 * m.fontSize,
                                          .fit = platform::TextFit::Wrap, .maxWidth = room, .maxHeight = 2.5 * 1.1 * m.fontSize });
    // The average height of a line, taken from what was really drawn, since the text may have been
    // shrunk: 50 over two lines gives 25. The lower bound of 1 avoids a division by zero when
    // there are no lines.
    double lineHeight = alias->height() / static_cast<double>(std::max<size_t>(1, alias->lines().size()));
    // A row 160 high with a font size of 20 puts the centre of the first line at 50. It depends on
    // the row alone, so the first lines of long and short aliases are level.
    double firstLineCentre = 0.5 * (height - 3 * m.fontSize);
    place(*alias, platform::ReferencePoint::TopLeft, textLeft, firstLineCentre - 0.5 * lineHeight);
    if (opponent.isRandom() || !opponent.location)
        return;
    auto location = display.newText(row, { .text = *opponent.location, .font = m.fontName, .fontSize = 1.1 * m.fontSize,
                                             .fit = platform::TextFit::Shrink, .maxWidth = room });
    // The location is centred two font sizes below the centre of the alias's last line. With lines
    // of 25, a font size of 20 and a first line centred at 50, that is 90 after one line and 115
    // after two.
    place(*location, platform::ReferencePoint::CenterLeft, textLeft, platform::getBottom(*alias) - 0.5 * lineHeight + 2 * m.fontSize);
}

double CreateGameSelectOpponent::drawRecordColumn(const std::shared_ptr<platform::Group>& row,
    const OpponentRecord& opponent, double right, double height)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Display& display = m_context.runtime().display();
    double top = 0.15 * height;
    double left = right;
    // Each line hangs from the right edge at the current top, so only top has to move between
    // calls; left keeps the furthest reach of the lines drawn so far.
    auto line = [&](const std::string& text) {
        auto shown = display.newText(row, { .text = text, .font = m.fontName, .fontSize = 0.8 * m.fontSize });
        place(*shown, platform::ReferencePoint::TopRight, right, top);
        left = std::min(left, platform::getLeft(*shown));
    };
    if (opponent.overall) {
        line("Overall (W/L/T)");
        // A small step leads from a heading to its figures and a larger one to the next block.
        // When there is no overall record, top has not moved and the second block takes its place.
        top += 1.2 * m.fontSize;
        line(opponent.overall->text());
        top += 2 * m.fontSize;
    }
    if (opponent.versus) {
        line("Your Record Against");
        top += 1.2 * m.fontSize;
        line(opponent.versus->text());
    }
    return left;
}

void CreateGameSelectOpponent::onRowTouch(const platform::RowTouchEvent& event)
{
    // Phases other than a finished tap are ignored, so that touching a row while scrolling chooses
    // nobody.
    if (event.phase != platform::RowTouchPhase::Tap)
        return;
    size_t index = event.row.params.value(ROW_INDEX, m_opponents.size());
    if (index >= m_opponents.size())
        return;
    const OpponentRecord& opponent = m_opponents[index];
    platform::Runtime& runtime = m_context.runtime();
    // A random opponent skips the rules list and goes straight to the last step with a built-in
    // set. The JSON made here needs the keys "name" and "data", because CreateGame3 reads just
    // those.
    if (opponent.isRandom()) {
        const BuiltinScoringRules& rules = ScoringRules::builtinSet(BuiltinSet::FANTASY_LAND);
        Json scoring { { "name", rules.name }, { "data", rules.data } };
        runtime.gotoScene(CREATE_GAME3_SCENE,
            { .params = { { "scoring", scoring.dump() }, { "opponent", opponent.record.dump() } } });
        return;
    }
    // The record is turned into a text before the scene changes, so it does not depend on
    // m_opponents, which cleanUp empties. No scoring goes along, as none has been chosen yet.
    runtime.gotoScene(RULES_LIST, { .params = { { "opponent", opponent.record.dump() } } });
}

void CreateGameSelectOpponent::goBack()
{
    m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
}

void CreateGameSelectOpponent::track(const std::string& text)
{
    if (m_context.state().m_analytics)
        m_context.state().m_analytics->track(text);
}

// ---- leaving

void CreateGameSelectOpponent::cleanUp()
{
    endDrawing();
    platform::dismissKeyboard(m_context.runtime());
    removeList();
    // drawBottomButtons only appends, so without this a second visit would keep the buttons of the
    // first one in the list.
    m_bottomButtons.clear();
    m_opponents.clear();
    // Once these are null, the next visit makes a new field in its own layer instead of showing
    // one from a finished drawing.
    m_searchField.reset();
    m_searchButton.reset();
    m_avatars.reset();
}

}
