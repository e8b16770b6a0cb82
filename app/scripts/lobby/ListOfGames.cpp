/*
 * Draws the lobby's list of games and carries out what the player does on it. Entering picks the
 * mode, starts the poll and draws the screen, which asks the server for the list. A reply passes
 * through listListener, onGotGameData and createList to fillList, which sorts the entries into
 * m_entries and inserts one row for each; drawRow and onRowTouch later find the entry again by the
 * index in the row. Two guards decide whether a reply may rebuild the rows: m_cancelScrollEvents
 * while the list is dragged, and m_staleListRequests for requests overtaken by a newer one.
 * Rebuilding the screen goes through initialize, which must run before anything that fills the
 * state it clears.
 */
#include "app/scripts/lobby/ListOfGames.h"

#include <algorithm>

#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/shell/Avatar.h"
#include "app/scripts/shell/RememberedLogin.h"
#include "platform/Runtime.h"
#include "platform/controls/ImageButton.h"
#include "platform/controls/ListView.h"

namespace app {

namespace {

using Json = nlohmann::json;

const platform::Colour AVATAR_FILL { 251, 188, 49, 255 };
const platform::Colour REFRESH_GREY { 51, 51, 51, 255 };
const platform::Colour CHIP_GREEN { 107, 182, 81, 255 };
const platform::Colour CHIP_ORANGE { 246, 126, 8, 255 };

// The labels double as commands: onMenuEntry compares the text of the tapped entry, so a label
// changed here must be changed there too. drawMenu stacks them in this order and looks for "Chat"
// to place the unread badge.
constexpr const char* MENU_ENTRIES[] = { "Leaderboards", "Chat", "Settings", "Rate", "Help", "About", "Logout" };

// Scenes of other screens, reached by name only.
constexpr const char* GAME_SCREEN = "scripts.GameScreen1";
constexpr const char* RULES_VIEWER = "scripts.CreateGame2";
constexpr const char* CHAT_WINDOW = "scripts.ChatWindow";
constexpr const char* CHAT_LIST = "scripts.ChatList";
constexpr const char* LEADERBOARD_CHOICE = "scripts.LeaderBoardChoice";
constexpr const char* SETTINGS_DISPLAY = "scripts.SettingsDisplay";
constexpr const char* HELP = "scripts.Help";
constexpr const char* ABOUT = "scripts.About";

// The row's entry index travels with the row; the extra row has none.
constexpr const char* ROW_INDEX = "entry";

// The fields shared by both list requests and the alias request. A missing player id is sent as an
// empty text, so the field is present in every body.
FormBody listBody(const State& state)
{
    FormBody body;
    body.add("playerID", state.m_playerID.value_or(""));
    body.add("key", state.m_key);
    body.add("version", state.m_version);
    return body;
}

// The reference point is set first because x and y are meant for that point: with CenterRight, x
// is the object's right edge and y its middle.
void place(platform::DisplayObject& object, platform::ReferencePoint point, double x, double y)
{
    object.setReferencePoint(point);
    object.setPosition(x, y);
}

}

ListOfGames::ListOfGames(AppContext& context)
    : Screen(context)
{
}

ListOfGames::~ListOfGames() = default;

void ListOfGames::enter(platform::SceneEvent& event)
{
    const Json& params = event.params;
    // The checks run from left to right and each guards the next: a const JSON object must not be
    // indexed by a key it lacks, and get on a value of the wrong type throws. Missing params, or a
    // mode sent as a text, therefore end in YOURTURN.
    bool allGames = params.is_object() && params.contains("mode") && params["mode"].is_number_integer()
        && params["mode"].get<int64_t>() == static_cast<int64_t>(ALLGAMES);
    m_mode = allGames ? ALLGAMES : YOURTURN;
    startPolling();
    drawScreen();
    if (m_context.state().m_adManager)
        m_context.state().m_adManager->showBannerAd();
}

void ListOfGames::exit(platform::SceneEvent&)
{
    cleanUp();
}

std::string ListOfGames::me() const
{
    return m_context.state().m_playerID.value_or("");
}

// Cancels the running timer before starting another, so at most one poll runs and the next tick
// comes a full POLL_MS after the latest call. onPull relies on this to keep a poll from following
// right behind a refresh by hand.
void ListOfGames::startPolling()
{
    stopPolling();
    m_polling = m_context.runtime().startTimer(
        POLL_MS,
        [this] {
            // The mode is read at each tick, not when the timer starts: enter and onPull start the
            // timer in either mode, and while all games are shown a tick does nothing.
            if (m_mode == YOURTURN)
                getYourTurnGameData(ConnectionAlert::SharedWhileShown);
        },
        platform::TimerMode::Repeat, platform::Lifetime::Visit);
}

// May be called with no timer running. The handle is emptied afterwards, so a later call does not
// act on the old timer.
void ListOfGames::stopPolling()
{
    platform::Runtime& runtime = m_context.runtime();
    if (runtime.timers().isRunning(m_polling))
        runtime.cancelTimer(m_polling);
    m_polling = {};
}

// ---- drawing the screen

void ListOfGames::drawScreen()
{
    m_context.runtime().push().setBadge(0);
    beginDrawing();
    // An answer to an invitation outlives the drawing it was sent from, so the flag may still be
    // set here. Left set, it would make the new drawing's Accept and Decline do nothing until that
    // answer returns.
    m_answering = false;
    // Must come before readAliasCache, since it empties m_aliases and would throw away the map
    // just read.
    initialize();
    readAliasCache();
    calculateMeasurements();

    const std::shared_ptr<platform::Group>& group = layer();
    drawBackground(group);

    m_listHelper->drawTabBar(group, "Games");
    m_listHelper->addLeftHandSideButton(group, MORE_BUTTON, [this] { toggleMenu(); });
    m_listHelper->addButton(group, "add", [this] { addGame(); });
    // Made before the list is asked for, because fillList hides this text and brings it to the
    // front without checking that it exists.
    drawRefreshText();
    m_listHelper->startSpinner(group);
    requestList();
    if (m_context.state().m_adManager)
        m_context.state().m_adManager->showBannerAd();
}

// Lets go of what the previous drawing held. With m_listView empty, fillList creates a new view
// and starts at the top; with m_menu empty, the next toggle builds the menu anew. m_chats is kept,
// so a menu opened before the first reply still has the last known counts.
void ListOfGames::initialize()
{
    m_listView.reset();
    m_menu.reset();
    m_badge.reset();
    m_entries.clear();
    m_aliases.reset();
    m_avatars = std::make_unique<Avatar>(m_context.runtime().display());
    // openGame leaves this flag set when it goes to the table. Without the reset, the returning
    // screen would neither ask for a list nor take a reply.
    m_cancelScrollEvents = false;
}

// The shared measurements are worked out first, since this screen's own entries are fractions of
// them. With a row height of 100 the avatar is 60 and a button 41 high.
void ListOfGames::calculateMeasurements()
{
    Screen::calculateMeasurements();
    Measurements& m = m_listHelper->getMeasurements();
    double width = m_context.runtime().contentSize().width;
    m.m_screenEntries["avatar"] = 0.6 * m.rowHeight;
    // The right edge shared by the invitation buttons and the waiting text, not a left edge: it
    // leaves one padding outside the arrow and one inside it. With a width of 320, a padding of 10
    // and an arrow 12 wide it is 288.
    m.m_screenEntries["acceptButton.x"] = width - 2 * m.m_leftPadding - m.arrow.width;
    m.m_screenEntries["acceptButton.height"] = 0.41 * m.rowHeight;
    m.m_screenEntries["acceptButton.width"] = 1.7 * m.button.width;
    m.m_screenEntries["acceptButton.fontSize"] = 0.31 * m.button.height;
}

// An unknown name gives 0, so a misspelt entry shows up as something without size rather than as
// an error. The names must match those set in calculateMeasurements.
double ListOfGames::measure(const char* name) const
{
    const auto& entries = m_listHelper->getMeasurements().m_screenEntries;
    auto found = entries.find(name);
    return found == entries.end() ? 0 : found->second;
}

// Only creates the text, hidden; onPull shows it and fillList hides it again once new rows are in.
void ListOfGames::drawRefreshText()
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Size content = m_context.runtime().contentSize();
    m_refreshText = m_context.runtime().display().newText(
        layer(), { .text = "Refresh...", .font = m.fontName, .fontSize = m.fontSize, .colour = REFRESH_GREY });
    place(*m_refreshText, platform::ReferencePoint::TopCenter, 0.5 * content.width, m.topLeft.y);
    m_refreshText->setVisible(false);
}

// ---- the list requests

std::string ListOfGames::scriptUrl(const std::string& script)
{
    // Building the address also records it with the analytics, so call this once for each request.
    // Retries happen inside requestWithRetry, after this has run, and are not recorded here again.
    std::string url = m_context.scriptUrl(script);
    track(url);
    return url;
}

// The one way out for this screen's requests. The listener receives the reply's body alone, so
// each caller must judge from the text whether the server did what was asked.
void ListOfGames::send(const std::string& script, FormBody body, std::function<void(const std::string&)> onReply,
    std::function<void()> onFailure, platform::Lifetime lifetime, ConnectionAlert alert)
{
    m_context.requests().requestWithRetry(scriptUrl(script), RequestMethod::POST,
        [onReply = std::move(onReply)](const platform::HttpReply& reply) { onReply(reply.body); },
        RequestParams { .body = std::move(body), .listenerLifetime = lifetime, .onFailure = std::move(onFailure),
            .connectionAlert = alert });
}

// Both halves are needed by listeners that outlive a drawing: another scene may be current by
// then, or this one may be current but not drawn.
bool ListOfGames::isShown() const
{
    return m_context.runtime().scenes().currentSceneName() == LIST_OF_GAMES_SCENE && isDrawn();
}

// Nothing waits for the aliases asked for here, hence the empty continuation. If the games arrive
// first and name an opponent the map lacks, createList asks again and waits.
void ListOfGames::readAliasCache()
{
    AliasCache cache = app::readAliasCache(m_context.state().m_settings);
    m_aliases = cache.map;
    if (!cache.isStored)
        getAliases({});
}

void ListOfGames::requestList()
{
    if (m_mode == YOURTURN)
        getYourTurnGameData();
    else
        getGameData();
}

void ListOfGames::getGameData()
{
    // While the list is dragged its reply would be dropped on arrival, so nothing is sent.
    if (m_cancelScrollEvents)
        return;
    send("getGames.php", listBody(m_context.state()), listListener());
}

void ListOfGames::getYourTurnGameData(ConnectionAlert alert)
{
    m_listHelper->startSpinner(layer());
    if (m_cancelScrollEvents)
        return;
    send("getYourTurnGames.php", listBody(m_context.state()), listListener(), {}, platform::Lifetime::Drawing, alert);
}

// A list asked before an answer to an invitation was answered shows the invitation as it was, and one asked
// before "See all of your games" the other mode: arriving after the list asked since, either would replace
// it, so it is dropped.
std::function<void(const std::string&)> ListOfGames::listListener()
{
    // The number is taken when the request is sent, and compared when the reply comes. If three
    // requests are out and the third makes the first two stale, m_staleListRequests is 2: replies
    // 1 and 2 are ignored and reply 3 is used, in whatever order they arrive.
    int number = ++m_listRequestsSent;
    return [this, number](const std::string& body) {
        if (number > m_staleListRequests)
            onGotGameData(body, number);
    };
}

// Stores the reply as received for the next readAliasCache, then replaces the whole map in memory.
// The continuation runs last, so it already sees the new names; it may be empty.
void ListOfGames::getAliases(Continuation continuation)
{
    m_listHelper->startSpinner(layer());
    send("getAliases.php", listBody(m_context.state()), [this, continuation](const std::string& body) {
        storeAliasCache(m_context.state().m_settings, body);
        m_aliases = AliasMap::fromText(body);
        if (continuation)
            continuation();
    });
}

void ListOfGames::onGotGameData(const std::string& body, int number)
{
    // A reply that reaches a dragged list is dropped; the spinner stays until the next build.
    if (m_cancelScrollEvents)
        return;
    Json reply = Json::parse(body, nullptr, false);
    // Unreadable text parses to a discarded value, which is no object. Replacing it with an empty
    // object keeps the value calls below from throwing, and the reply then counts as one with no
    // games.
    if (!reply.is_object())
        reply = Json::object();
    Summaries summaries;
    Json games = reply.value("games", Json());
    // The games come as a JSON text inside the JSON reply, such as "[{…}]", and so need a second
    // parse. Anything that does not decode to an array leaves the summaries empty.
    if (games.is_string() && games.get<std::string>() != "null") {
        Json decoded = Json::parse(games.get<std::string>(), nullptr, false);
        if (decoded.is_array())
            summaries.assign(decoded.begin(), decoded.end());
    }
    m_chats = unreadCountsFrom(reply.value("chat", Json()));
    Json aliases = reply.value("aliases", Json());
    // Names sent along with the games replace the map before createList checks it, which can save
    // the separate alias request. They are used in memory only and not written to the settings.
    if (aliases.is_string())
        m_aliases = AliasMap::fromText(aliases.get<std::string>());
    createList(summaries, number);
}

// An opponent the alias cache does not know sends for the aliases once before the list is filled.
void ListOfGames::createList(const Summaries& summaries, int number)
{
    // Emptied at once, because the rows may have to wait for the aliases: a game opened meanwhile
    // must not take along the queue of the previous list.
    m_gameIDList = Json::array();
    for (const Json& summary : summaries) {
        // shownValue gives an id the same key whether it was sent as the number 42 or the text
        // "42". A summary that is no object is looked up under an empty id.
        std::string opponent = summary.is_object() ? shownValue(summary.value("player_id", Json())) : "";
        if (!m_aliases || !m_aliases->has(opponent)) {
            // Goes on to fillList, not back here, so an opponent still missing from the new map is
            // shown as UNKNOWN_PLAYER instead of asking without end. The number is checked a
            // second time because the list may have become stale while the aliases were on their
            // way. The summaries are captured by value, since the caller's are gone by then.
            getAliases([this, summaries, number] {
                if (number > m_staleListRequests)
                    fillList(summaries);
            });
            m_listHelper->stopSpinner();
            return;
        }
    }
    fillList(summaries);
}

void ListOfGames::fillList(const Summaries& summaries)
{
    m_gameIDList = Json::array();
    // A rebuild (a poll's, an answer's) keeps the list where the player scrolled it, as far as it still reaches.
    double scrolled = m_listView ? m_listView->scrollY() : 0;
    // Comes after the scroll position is read, because it deletes the rows that position belongs
    // to.
    drawListView();
    m_refreshText->setVisible(false);

    m_entries.clear();
    for (const Json& summary : summaries) {
        if (std::optional<GameListEntry> entry = createDataObjectForList(summary, m_aliases))
            m_entries.push_back(std::move(*entry));
    }
    // Sorting comes before the queue is made, so the table offers the next games in the order the
    // player sees them.
    sortEntries(m_entries, me());
    m_gameIDList = makeGameIDList(m_entries, me());
    // The closing row is added after sorting and after the queue, so it stays last and is not
    // queued. Its missing gameID is what drawRow and onRowTouch know it by.
    if (m_mode == YOURTURN)
        m_entries.push_back(GameListEntry {});

    const Measurements& m = m_listHelper->getMeasurements();
    for (size_t index = 0; index < m_entries.size(); ++index) {
        const GameListEntry& entry = m_entries[index];
        // An invitation is highlighted only for the player it was sent to; for the other games
        // statusText decides. Testing gameID first keeps the closing row plain.
        bool attention = entry.gameID
            && (entry.isInvitationTo(me()) || (!entry.confirm && statusText(entry, me(), m_aliases).attention));
        platform::Colour colour = attention ? m_attentionColor : platform::WHITE;
        // A row carries just its position in m_entries. Reordering or shortening m_entries without
        // rebuilding the rows would make them show and open the wrong games.
        m_listView->insertRow({ .rowHeight = m.rowHeight, .rowColour = colour, .overColour = colour,
            .lineColour = platform::BLACK, .params = { { ROW_INDEX, index } } });
    }
    // Only now are there rows to scroll over.
    m_listView->scrollTo(scrolled);
    // A newly created list view lies over what was drawn before it. Raising the text, then the
    // title bar, then an open menu puts them back above it in that order.
    m_refreshText->toFront();
    m_listHelper->titleBarToFront();
    if (m_menu)
        m_menu->toFront();
    drawBadge();
    m_listHelper->stopSpinner();
}

// ---- the list and its rows

void ListOfGames::drawListView()
{
    if (m_listView) {
        m_listView->deleteAllRows();
        return;
    }
    platform::ListViewOptions options = listBelowTitleBar();
    options.overColour = platform::WHITE;
    options.pressDelayMs = 5;
    m_listView = platform::ListView::create(m_context.runtime(), options);
    m_listView->onRowRender = [this](const platform::RowRenderEvent& event) { drawRow(event); };
    m_listView->onRowTouch = [this](const platform::RowTouchEvent& event) { onRowTouch(event); };
    m_listView->onScroll = [this](const platform::ScrollEvent& event) { onScroll(event); };
    layer()->insert(m_listView);
}

void ListOfGames::drawRow(const platform::RowRenderEvent& event)
{
    // The fallback is the number of entries, which the next check rejects, so a row without an
    // index draws nothing. The same check covers a row drawn after m_entries has shrunk.
    size_t index = event.row.params.value(ROW_INDEX, m_entries.size());
    if (index >= m_entries.size())
        return;
    const GameListEntry& entry = m_entries[index];
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Display& display = m_context.runtime().display();
    const std::shared_ptr<platform::Group>& row = event.view;
    double width = m_listView->viewWidth();
    double height = event.row.height;

    if (!entry.gameID) {
        auto text = display.newText(row, { .text = SEE_ALL_GAMES, .font = m.fontName, .fontSize = m.fontSize });
        text->setPosition(0.5 * width, 0.5 * height);
        return;
    }
    drawAvatar(row, entry);
    drawChatButton(row, entry);
    double textLeft = m.m_leftPadding + measure("avatar") + m.m_leftPadding;
    // The texts keep left of what the row shows at its right: the buttons, the waiting text, the chip, the arrow.
    std::shared_ptr<platform::DisplayObject> arrow = drawRowArrow(row);
    // The chip's left edge counts if there is a chip, otherwise the arrow's. With a width of 320,
    // a padding of 10, an arrow 12 wide and a row height of 60, the arrow starts at 298 and the
    // text ends at 288; with a chip, that starts at 258 and the text ends at 248.
    double textRight = drawScoreChip(row, entry, *arrow).value_or(platform::getLeft(*arrow)) - m.m_leftPadding;
    std::optional<double> linesBelowRight; // an invitation's row has room below "vs", left of what it shows
    if (entry.isInvitationTo(me())) {
        textRight = drawInvitationButtons(row, entry) - m.m_leftPadding;
        // "Accept" stands one button width further left than "Scoring", so the lower lines get
        // less room than the top one. With buttons 85 wide ending at 288 and a padding of 10, the
        // top line ends at 193 and the lines below at 108.
        linesBelowRight = textRight - measure("acceptButton.width"); // left of "Accept"
    } else if (entry.isOwnInvitation(me())) {
        textRight = drawWaitingText(row, entry, textLeft) - m.m_leftPadding;
        linesBelowRight = textRight;
    } else {
        drawStatusText(row, entry, textLeft, textRight);
    }
    drawVersus(row, entry, textLeft, textRight, linesBelowRight);
}

// Whom the game is with: one line, shrunk, at a third of the row; in an invitation's row a name too long for
// it takes more lines below it (shrunk and cut only past the row), so that the player reads whom it is with.
void ListOfGames::drawVersus(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry, double left,
    double right, std::optional<double> linesBelowRight)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Display& display = m_context.runtime().display();
    double height = m.rowHeight;
    platform::TextOptions options { .text = "vs " + entry.opponent.value_or(UNKNOWN_PLAYER), .font = m.fontName,
        .fontSize = m.fontSize, .fit = platform::TextFit::Shrink, .maxWidth = std::max(1.0, right - left) };
    auto versus = display.newText(row, options);
    place(*versus, platform::ReferencePoint::CenterLeft, left, 0.33 * height);
    // The first try stays if the name fits after shrinking, or if the row has no room below
    // because a status text stands there.
    if (!versus->isCut() || !linesBelowRight)
        return;
    // Read before the text is removed, so that the wrapped one starts at the same height. With a
    // row height of 100 and a top of 25, it may be 70 high, ending at 95.
    double top = platform::getTop(*versus);
    versus->removeSelf();
    options.fit = platform::TextFit::Wrap;
    options.fontSize = 0.8 * m.fontSize; // two or three lines, no bigger than the texts beside them
    options.maxWidth = std::max(1.0, *linesBelowRight - left);
    options.maxHeight = std::max(1.0, 0.95 * height - top);
    versus = display.newText(row, options);
    place(*versus, platform::ReferencePoint::TopLeft, left, top);
}

// The picture is three quarters of the circle's size and shares its centre, which leaves a
// coloured ring: a circle of 60 holds a picture of 45.
void ListOfGames::drawAvatar(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry)
{
    const Measurements& m = m_listHelper->getMeasurements();
    double diameter = measure("avatar");
    double centerY = 0.5 * m.rowHeight;
    auto circle = m_context.runtime().display().newCircle(row, 0.5 * diameter);
    circle->setFillColour(AVATAR_FILL);
    circle->setPosition(m.m_leftPadding + 0.5 * diameter, centerY);
    auto picture = m_avatars->getAvatar(entry.avatar.is_null() ? Json(-1) : entry.avatar, row);
    picture->setSize(0.75 * diameter, 0.75 * diameter);
    picture->setPosition(circle->x(), circle->y());
}

void ListOfGames::drawChatButton(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry)
{
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Display& display = m_context.runtime().display();
    double diameter = measure("avatar");
    double side = 0.3 * diameter;
    std::optional<Json> unread = unreadCountFor(m_chats, entry.opponentID);
    std::shared_ptr<platform::Text> count;
    // The count is drawn before the button because its size decides the button's.
    if (unread) {
        // The bubble grows with its count ("120"), so the count always fits in it.
        count = display.newText(row,
            { .text = shownValue(*unread), .font = m.fontName, .fontSize = 0.8 * m.fontSize, .colour = platform::WHITE });
        // The larger side of the count, plus 40 percent, sets the bubble once it outgrows the
        // usual size. With an avatar of 60 the button is 18; a count 20 wide makes it 28.
        side = std::max(side, 1.4 * std::max(count->width(), count->height()));
    }
    std::string image = unread ? "images/unread_chat.png" : "images/chat.png";
    auto button = platform::ImageButton::create(m_context.runtime(),
        { .defaultFile = image, .overFile = image, .width = side, .height = side });
    button->setName("chat " + entry.opponentID);
    place(*button, platform::ReferencePoint::BottomRight, m.m_leftPadding + diameter, 0.5 * m.rowHeight + 0.5 * diameter);
    // The handler keeps its own copy, since the entry passed in lives in m_entries, which each
    // fillList clears.
    GameListEntry chosen = entry;
    button->onRelease = [this, chosen](const platform::ButtonEvent&) { openChat(chosen); };
    row->insert(button);
    if (!count)
        return;
    // The button was inserted after the count and would cover it. The count then sits a little
    // above the button's middle.
    count->toFront();
    count->setPosition(platform::getCenterX(*button), platform::getCenterY(*button) - 0.14 * side);
}

// Draws "Scoring" above and "Accept" beside "Decline" below. With a row height of 100 the buttons
// are 41 high and centred at 28 and 72, so they span 7.5 to 48.5 and 51.5 to 92.5 without
// touching.
double ListOfGames::drawInvitationButtons(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry)
{
    const Measurements& m = m_listHelper->getMeasurements();
    double right = measure("acceptButton.x");
    auto make = [&](const std::string& label, double rightEdge, double centerY) {
        platform::ImageButtonOptions options { .defaultFile = "images/button.png", .overFile = "images/button_over.png",
            .width = measure("acceptButton.width"), .height = measure("acceptButton.height"), .label = label,
            .font = m.fontName, .fontSize = measure("acceptButton.fontSize") };
        auto button = platform::ImageButton::create(m_context.runtime(), options);
        place(*button, platform::ReferencePoint::CenterRight, rightEdge, centerY);
        row->insert(button);
        return button;
    };
    GameListEntry chosen = entry;
    auto scoring = make("Scoring", right, 0.28 * m.rowHeight);
    scoring->onRelease = [this, chosen](const platform::ButtonEvent&) { viewScoring(chosen); };
    auto decline = make("Decline", right, 0.72 * m.rowHeight);
    decline->onRelease = [this, chosen](const platform::ButtonEvent&) { declineInvitation(chosen); };
    // Placed against the left edge of "Decline", which therefore has to be made first.
    auto accept = make("Accept", platform::getLeft(*decline), 0.72 * m.rowHeight);
    accept->onRelease = [this, chosen](const platform::ButtonEvent&) { acceptInvitation(chosen); };
    return platform::getLeft(*scoring); // the top line's right end
}

double ListOfGames::drawWaitingText(const std::shared_ptr<platform::Group>& row, const GameListEntry& entry, double left)
{
    // Half the room beside the avatar, shrunk (at the floor cut) to it, so that "vs" keeps the other half.
    const Measurements& m = m_listHelper->getMeasurements();
    double right = measure("acceptButton.x");
    auto text = m_context.runtime().display().newText(row,
        { .text = "Waiting for\n" + entry.opponent.value_or(UNKNOWN_PLAYER) + "\nto accept.", .font = m.fontName,
            .fontSize = m.fontSize, .align = platform::TextAlign::Right, .fit = platform::TextFit::Shrink,
            .maxWidth = std::max(1.0, 0.5 * (right - left)), .maxHeight = 0.95 * m.rowHeight });
    place(*text, platform::ReferencePoint::CenterRight, right, 0.5 * m.rowHeight);
    // The returned edge follows the longest line actually drawn, not the width allowed, so a short
    // name leaves "vs" more room. With a right edge of 288 and a longest line of 90, it is 198.
    double widest = 0;
    for (double lineWidth : text->lineWidths())
        widest = std::max(widest, lineWidth);
    return right - widest;
}

void ListOfGames::drawStatusText(
    const std::shared_ptr<platform::Group>& row, const GameListEntry& entry, double left, double right)
{
    const Measurements& m = m_listHelper->getMeasurements();
    StatusText status = statusText(entry, me(), m_aliases);
    // Wrapped into the row's lower third, so that "… is the winner." keeps its end.
    auto text = m_context.runtime().display().newText(row, { .text = status.text, .font = m.fontName, .fontSize = m.fontSize,
                                                              .fit = platform::TextFit::Wrap, .maxWidth = std::max(1.0, right - left),
                                                              .maxHeight = 0.32 * m.rowHeight });
    // Centred at 0.66 of the row and at most 0.32 high, the text spans about 0.50 to 0.82 of the
    // height and so keeps below the "vs" line.
    place(*text, platform::ReferencePoint::CenterLeft, left, 0.66 * m.rowHeight);
}

std::shared_ptr<platform::DisplayObject> ListOfGames::drawRowArrow(const std::shared_ptr<platform::Group>& row)
{
    const Measurements& m = m_listHelper->getMeasurements();
    auto arrow = m_context.runtime().display().newImage(row, "images/rowArrow.png", m.arrow.width, m.arrow.height);
    place(*arrow, platform::ReferencePoint::CenterRight, m_listView->viewWidth() - m.m_leftPadding, 0.5 * m.rowHeight);
    return arrow;
}

std::optional<double> ListOfGames::drawScoreChip(
    const std::shared_ptr<platform::Group>& row, const GameListEntry& entry, const platform::DisplayObject& arrow)
{
    // A game without a numeric total for this player gets no chip, and the caller falls back on
    // the arrow's edge.
    std::optional<Json> total = playerTotal(entry.currentScore, me());
    if (!total)
        return std::nullopt;
    const Measurements& m = m_listHelper->getMeasurements();
    platform::Display& display = m_context.runtime().display();
    double radius = 0.2 * m.rowHeight;
    auto chip = display.newCircle(row, radius);
    // A total of exactly 0 counts as positive and is green.
    chip->setFillColour(total->get<double>() >= 0 ? CHIP_GREEN : CHIP_ORANGE);
    place(*chip, platform::ReferencePoint::CenterRight, platform::getLeft(arrow) - 0.05 * m_listView->viewWidth(),
        platform::getCenterY(arrow));
    // The width is kept under the diameter so that long totals stay inside the circle: a radius of
    // 12 allows 20.4 of 24.
    auto text = display.newText(row, { .text = shownValue(*total), .font = m.fontName, .fontSize = 0.2 * m.rowHeight,
                                         .colour = platform::WHITE, .fit = platform::TextFit::Shrink, .maxWidth = 1.7 * radius });
    text->setPosition(platform::getCenterX(*chip), platform::getCenterY(*chip));
    return platform::getLeft(*chip);
}

// Drawn anew with every fill, since each reply brings new counts; the old group is removed first,
// or the badges would pile up. It shows on the menu button the sum that the menu puts on its
// "Chat" entry.
void ListOfGames::drawBadge()
{
    if (m_badge)
        m_badge->removeSelf();
    m_badge = m_context.runtime().display().newGroup(layer());
    m_listHelper->drawButtonBadge(m_badge, ListHelper::LEFTBUTTON, unreadSum(m_chats));
}

// ---- touches on the list

void ListOfGames::onRowTouch(const platform::RowTouchEvent& event)
{
    if (event.phase != platform::RowTouchPhase::Tap)
        return;
    size_t index = event.row.params.value(ROW_INDEX, m_entries.size());
    if (index >= m_entries.size())
        return;
    const GameListEntry& entry = m_entries[index];
    // Tapping an invitation's row does nothing, since a game not yet confirmed is handled by the
    // row's own buttons.
    if (!entry.gameID)
        seeAllGames();
    else if (!entry.confirm)
        openGame(entry);
}

void ListOfGames::onScroll(const platform::ScrollEvent& event)
{
    switch (event.phase) {
    case platform::ScrollPhase::Moved:
        // From the first movement until the drag ends, lists are neither requested nor accepted,
        // so the rows are not replaced under the player's finger. Reaching a limit without a pull
        // also lifts the block.
        m_cancelScrollEvents = true;
        break;
    case platform::ScrollPhase::Ended:
        m_cancelScrollEvents = false;
        break;
    case platform::ScrollPhase::LimitReached:
        if (event.isPull)
            onPull();
        else
            m_cancelScrollEvents = false;
        break;
    case platform::ScrollPhase::Began:
        break;
    }
}

void ListOfGames::onPull()
{
    m_listHelper->startSpinner(layer());
    State& state = m_context.state();
    int64_t now = m_context.runtime().clock().nowSeconds();
    m_refreshText->setVisible(true);
    m_refreshText->toFront();
    // At most one request by hand in a little over six seconds: after a refresh at second 100, a
    // pull at 106 only flashes the text and one at 107 asks again. The time is kept in the shared
    // state, so redrawing the screen does not reset it.
    if (!state.m_lastRefresh || *state.m_lastRefresh + 6 < now) {
        state.m_lastRefresh = now;
        startPolling();
        requestList();
    } else {
        m_context.runtime().startTimer(REFRESH_FLASH_MS, [this] {
            m_refreshText->setVisible(false);
            m_listHelper->stopSpinner();
        });
    }
    if (state.m_adManager)
        state.m_adManager->showBannerAd();
}

void ListOfGames::seeAllGames()
{
    // Set before the request, as later redraws and pulls choose their script by the mode. The
    // stale mark must also precede getGameData: with 5 requests sent, those up to 5 are dropped
    // and the new one is number 6. Marking afterwards would drop the list just asked for.
    m_mode = ALLGAMES;
    stopPolling();
    // A your-turn list still on its way would replace the list of all games.
    m_staleListRequests = m_listRequestsSent;
    // fillList restores whatever scroll position it finds, so the view has to be at the top before
    // the reply arrives.
    m_listView->scrollTo(0); // the other list opens at its top
    m_listHelper->startSpinner(layer());
    getGameData();
}

void ListOfGames::openGame(const GameListEntry& entry)
{
    stopPolling();
    // Keeps a list reply that arrives during the change of scene from rebuilding the rows;
    // initialize lifts this when the screen is drawn again.
    m_cancelScrollEvents = true;
    hideAd();
    Json params = Json::object();
    // Needs an entry with a gameID; onRowTouch sends the closing row elsewhere before it gets
    // here.
    params["gameID"] = *entry.gameID;
    params["roundID"] = entry.roundID;
    params["gameIDList"] = m_gameIDList;
    m_context.runtime().gotoScene(GAME_SCREEN, { .params = params });
}

// ---- invitations

void ListOfGames::acceptInvitation(const GameListEntry& entry)
{
    FormBody body;
    body.add("playerID", me());
    body.add("gameID", *entry.gameID);
    body.add("key", m_context.state().m_key);
    body.add("version", m_context.state().m_version);
    answerInvitation("confirmPlayer.php", std::move(body));
}

// Unlike accepting, declining sends no player id; the game is named by its id alone.
void ListOfGames::declineInvitation(const GameListEntry& entry)
{
    FormBody body;
    body.add("gameID", *entry.gameID);
    body.add("key", m_context.state().m_key);
    body.add("version", m_context.state().m_version);
    answerInvitation("declineGame.php", std::move(body));
}

void ListOfGames::answerInvitation(const std::string& script, FormBody body)
{
    // One flag serves all invitations: until the server replies or the request fails, further taps
    // on any Accept or Decline are ignored. This prevents a double tap from sending the answer
    // twice.
    if (m_answering)
        return;
    m_answering = true;
    m_listHelper->startSpinner(layer());
    // The answer reaches whichever drawing of the list shows by then: one drawn anew meanwhile (the app resumed)
    // asked for its games before the server had the answer. Elsewhere, the list's next entry asks anew.
    send(
        script, std::move(body),
        [this](const std::string& reply) {
            // Cleared before the check, so that the buttons work again even when the reply finds
            // another screen showing.
            m_answering = false;
            if (isShown())
                onInvitationAnswered(reply);
        },
        [this] { m_answering = false; }, platform::Lifetime::App);
}

// The list shows what the server holds now; a refusal also says why the invitation looks as it does.
void ListOfGames::onInvitationAnswered(const std::string& body)
{
    // A refusal without a text shows no alert, but the list is asked for again either way.
    if (std::optional<std::string> refusal = refusalMessage(body); refusal && !refusal->empty())
        m_context.runtime().showAlert(REFUSAL_TITLE, *refusal, { "OK" });
    // Must come before requestList, whose number is then the first one above the mark and so the
    // only reply accepted.
    m_staleListRequests = m_listRequestsSent;
    requestList();
}

void ListOfGames::viewScoring(const GameListEntry& entry)
{
    track("Scoring");
    hideAd();
    Json params { { "scoring", entry.scoringData }, { "name", "Scoring" }, { "back", LIST_OF_GAMES_SCENE },
        { "gameID", *entry.gameID } };
    m_context.runtime().gotoScene(RULES_VIEWER, { .params = params });
}

// The name is looked up in the alias map at the time of the tap. The banner is left as it is, as
// it is for the menu's "Chat", while the other ways to another scene hide it.
void ListOfGames::openChat(const GameListEntry& entry)
{
    track("Chat List Of Games");
    Json params { { "chatPlayerID", entry.opponentID }, { "alias", aliasOrUnknown(m_aliases, entry.opponentID) },
        { "back", LIST_OF_GAMES_SCENE } };
    m_context.runtime().gotoScene(CHAT_WINDOW, { .params = params });
}

void ListOfGames::addGame()
{
    hideAd();
    m_context.runtime().gotoScene(CREATE_GAME_SELECT_OPPONENT_SCENE);
}

// ---- the "More" menu

void ListOfGames::toggleMenu()
{
    // Built on first use and afterwards only shown or hidden. It is raised each time, because rows
    // or badges may have been drawn over it since.
    if (!m_menu) {
        drawMenu();
        return;
    }
    m_menu->setVisible(!m_menu->isVisible());
    m_menu->toFront();
}

void ListOfGames::drawMenu()
{
    const Measurements& m = m_listHelper->getMeasurements();
    // The menu hangs from the button that opens it and takes its entries' height from it; if there
    // is no such button, it starts at the top left of the content.
    std::shared_ptr<platform::DisplayObject> anchor = m_listHelper->leftHandSideButton();
    double left = anchor ? platform::getLeft(*anchor) : m.m_leftPadding;
    double top = anchor ? platform::getBottom(*anchor) : m.topLeft.y;
    double height = anchor ? anchor->height() : m.button.height;
    m_menu = m_context.runtime().display().newGroup(layer());
    std::shared_ptr<platform::ImageButton> chatEntry;
    for (const char* label : MENU_ENTRIES) {
        platform::ImageButtonOptions options { .defaultFile = "images/menu.png", .overFile = "images/menu.png",
            .width = m.menuWidth, .height = height, .label = label, .font = m.fontName, .fontSize = 0.35 * height,
            .labelColour = platform::WHITE, .overLabelColour = platform::WHITE };
        auto button = platform::ImageButton::create(m_context.runtime(), options);
        place(*button, platform::ReferencePoint::TopLeft, left, top);
        std::string entry = label;
        button->onRelease = [this, entry](const platform::ButtonEvent&) { onMenuEntry(entry); };
        m_menu->insert(button);
        if (entry == "Chat")
            chatEntry = button;
        // Entries follow each other without a gap: from a top of 44 and a height of 40 they start
        // at 44, 84, 124 and so on.
        top += height;
    }
    // Drawn after every entry, so that a badge taller than its entry is not covered by the next one.
    if (chatEntry)
        m_listHelper->drawEntryBadge(m_menu, *chatEntry, unreadSum(m_chats));
    m_menu->toFront();
}

void ListOfGames::onMenuEntry(const std::string& entry)
{
    platform::Runtime& runtime = m_context.runtime();
    if (entry == "Leaderboards") {
        track("Leaderboard");
        hideAd();
        runtime.gotoScene(LEADERBOARD_CHOICE, { .params = Json::object() });
        return;
    }
    // Called from the menu's own buttons, so m_menu exists. Closing it matters most for "Rate",
    // which opens no other scene from here.
    m_menu->setVisible(false);
    if (entry == "Chat") {
        track("ChatList");
        track("Chat List");
        runtime.gotoScene(CHAT_LIST, { .params = { { "back", LIST_OF_GAMES_SCENE } } });
    } else if (entry == "Settings") {
        hideAd();
        runtime.gotoScene(SETTINGS_DISPLAY, { .params = Json::object() });
    } else if (entry == "Rate") {
        m_context.rateApp();
    } else if (entry == "Help") {
        track("Help");
        hideAd();
        runtime.gotoScene(HELP, { .params = Json::object() });
    } else if (entry == "About") {
        track("About");
        hideAd();
        runtime.gotoScene(ABOUT);
    } else if (entry == "Logout") {
        logout();
    }
}

void ListOfGames::logout()
{
    track("Logout");
    // The session is ended before the login scene is opened, so that scene does not start with the
    // old one still in place.
    m_context.session().logout();
    hideAd();
    m_context.runtime().gotoScene(LOGIN_SCENE);
}

// The ad manager may be absent, as may the analytics used by track; callers need not check.
void ListOfGames::hideAd()
{
    if (m_context.state().m_adManager)
        m_context.state().m_adManager->hideAd();
}

void ListOfGames::track(const std::string& text)
{
    if (m_context.state().m_analytics)
        m_context.state().m_analytics->track(text);
}

// ---- leaving

void ListOfGames::cleanUp()
{
    // The timer stops before the drawing ends, because a tick starts the spinner on the layer and
    // sends a request for it.
    stopPolling();
    endDrawing();
}

}
