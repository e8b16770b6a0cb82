/*
 * Shows one round of a game and takes the player's turn in it. A drawing starts in initialize,
 * which replaces m_drawn; the server's reply then passes through handleIsItMyTurnResponse into
 * layoutObjects, which draws from the unserialized record. Turns, deals and the move past a
 * finished game go out through postChange, and while its counter is above zero, leaving for the
 * games list and reloading the queue wait. Refreshes, replies and round changes replace the
 * drawing, so what must outlast one (the queue, the latest round, the sort order, the pending
 * changes) is kept on the screen itself.
 */
#include "app/scripts/table/GameScreen1.h"

#include <algorithm>
#include <utility>

#include "records/ScoringRules.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/Reply.h"
#include "app/scripts/shell/SettingsManager.h"
#include "app/scripts/table/ScoreChips.h"
#include "app/scripts/table/TableBoard.h"
#include "app/scripts/table/TableTexts.h"

#include "platform/controls/ImageButton.h"

namespace app {

namespace {

// These two stand in the record's turn field in place of a player's ID, so a comparison with
// whoseTurn tells a scored round or a finished game from a running turn.
constexpr const char* ROUND_DONE = "roundDone";
constexpr const char* GAME_DONE = "gameDone";
constexpr const char* CHECK_PICTURE = "images/check.png";
constexpr const char* ARROW_PICTURE = "images/arrow.png";
constexpr const char* MENU_PICTURE = "images/menu.png";
constexpr const char* UNUSABLE_TEXT = "This game cannot be shown just now.  Please try again later.";
const platform::Colour WINNER_YELLOW { 255, 255, 0, 255 };
const platform::Colour TABLE_GREY { 115, 115, 115, 255 };

// Accepts a field sent either as an object or as JSON text of one. Parsing runs without
// exceptions: malformed text gives a discarded value and other types give null, neither of which
// passes the is_object test that callers make.
nlohmann::json decodeText(const nlohmann::json& value)
{
    if (value.is_object())
        return value;
    if (!value.is_string())
        return nlohmann::json();
    return nlohmann::json::parse(value.get<std::string>(), nullptr, false);
}

// A reply the table can lay out: an object whose gameData holds a record.
bool isRoundState(const nlohmann::json& reply)
{
    return reply.is_object() && decodeText(fieldOf(reply, "gameData")).is_object();
}

std::string messageOf(const nlohmann::json& reply, const std::string& fallback)
{
    const nlohmann::json& message = fieldOf(reply, "message");
    return message.is_string() && !message.get_ref<const std::string&>().empty() ? message.get<std::string>() : fallback;
}

// The result counts as accepted as the integer 1 or the text "1"; true, 1.0 and a missing field do
// not.
bool isAccepted(const nlohmann::json& reply)
{
    const nlohmann::json& result = fieldOf(reply, "result");
    return (result.is_number_integer() && result == 1) || result == "1";
}

}

GameScreen1::GameScreen1(AppContext& context)
    : Screen(context)
    , m_drawn(std::make_unique<Drawn>())
{
}

GameScreen1::~GameScreen1() = default;

void GameScreen1::create(platform::SceneEvent&)
{
    m_context.runtime().addShakeListener([this] { onShake(); }, platform::Lifetime::Visit);
}

void GameScreen1::enter(platform::SceneEvent& event)
{
    // What an earlier visit sent can no longer answer here.
    m_changesUnderWay = 0;
    m_afterChanges = AfterChanges::NOTHING;
    enterTable(event.params);
}

void GameScreen1::destroy(platform::SceneEvent& event)
{
    if (drawsIn(event.view))
        cleanUp();
}

void GameScreen1::enterTable(const nlohmann::json& params)
{
    const nlohmann::json& gameID = fieldOf(params, "gameID");
    const nlohmann::json& round = fieldOf(params, "roundID");
    // The queue is replaced only when the parameters bring a list. A reload of the round brings
    // none and so keeps the games still waiting.
    if (fieldOf(params, "gameIDList").is_array()) {
        m_gameIDList = NextGameQueue::fromParams(params["gameIDList"]);
        if (auto id = gameIDOf(gameID))
            m_gameIDList.markShown(*id);
    }
    // The round entered with counts as the latest until a reply corrects it. Browsing goes
    // straight to drawScreen instead, so looking at an earlier round leaves this limit alone.
    m_maxRound = roundNumber(round);
    drawScreen(gameIDOf(gameID), round);
}

// Opens a new drawing of the table for a game and round, with a fresh record of what it holds.
void GameScreen1::initialize(const std::optional<std::string>& gameID, const nlohmann::json& round)
{
    platform::Runtime& runtime = m_context.runtime();
    beginDrawing();
    // Replacing the record drops the last drawing's game, buttons, menu and m_reloaded flag
    // together, so nothing of the old table is looked up by name in the new one.
    m_drawn = std::make_unique<Drawn>();
    m_drawn->m_settingsManager = std::make_unique<SettingsManager>(runtime.documents());
    m_drawn->m_deckImages = std::make_unique<DeckImages>(runtime.display(), m_drawn->m_settingsManager->getFourColor());
    m_gameID = gameID;
    m_roundID = round;
    // DealtCards keeps references to the measurements and the deck of this same record, so the
    // deck has to exist first and neither may be replaced while the cards are in use.
    m_drawn->m_dealtCards = std::make_unique<DealtCards>(runtime, m_drawn->m_measurements, *m_drawn->m_deckImages, layer());
    m_drawn->m_dealtCards->onPlacementChanged = [this] { showHideButtons(); };
    // Every drawing lies on the grey, also one a turn's or a deal's reply makes in place of the last.
    drawBackground(layer(), TABLE_GREY)->setName("background");
}

void GameScreen1::calculateMeasurements()
{
    platform::Runtime& runtime = m_context.runtime();
    Screen::calculateMeasurements();
    platform::Size content = runtime.contentSize();
    // The base class fills the list helper's measurements, from which the table's are computed;
    // the table's font size is then written back so that both agree. The result is assigned into
    // the existing object because DealtCards refers to it.
    m_drawn->m_measurements = computeTableMeasurements(
        m_listHelper->getMeasurements(), content.width, content.height, runtime.device().statusBarHeight);
    m_listHelper->getMeasurements().fontSize = m_drawn->m_measurements.fontSize;
}

void GameScreen1::drawScreen(const std::optional<std::string>& gameID, const nlohmann::json& round)
{
    initialize(gameID, round);
    calculateMeasurements();
    // Without a game or a readable round there is nothing to ask the server for, so the message is
    // drawn and no request goes out.
    if (!m_gameID || !roundNumber(m_roundID)) {
        drawUnusableReply(UNUSABLE_TEXT);
        return;
    }
    // A way out while the round is on its way, also when it never comes.
    m_listHelper->addBackButton(layer(), "Back", [this] { onBack(); });
    m_listHelper->startSpinner(layer());
    getRoundData();
}

// What the round's scripts are sent: the game and player, the record when a turn goes with it, then the round
// and the app's key and version.
FormBody GameScreen1::roundBody(const std::string& round, const std::optional<std::string>& record) const
{
    const State& state = m_context.state();
    FormBody body;
    body.add("gameID", m_gameID.value_or("")).add("playerID", playerID());
    if (record)
        body.add("gameData", *record);
    body.add("roundID", round).add("key", state.m_key).add("version", state.m_version);
    return body;
}

void GameScreen1::getRoundData()
{
    post("isItMyTurn.php", roundBody(roundText(m_roundID)), [this](const platform::HttpReply& reply) {
        m_listHelper->stopSpinner();
        handleIsItMyTurnResponse(reply.body);
    });
}

void GameScreen1::handleIsItMyTurnResponse(const std::string& text)
{
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (!isRoundState(reply)) {
        m_context.runtime().log().warn("the round's state could not be read");
        drawUnusableReply(messageOf(reply, UNUSABLE_TEXT));
        return;
    }
    const nlohmann::json& scoringData = fieldOf(reply, "scoringData");
    // The rules are kept twice: as text to hand on to the rules scene, and decoded below for the
    // table's own use. An object is dumped back to text, and anything else gives an empty string.
    m_drawn->m_scoringRules = scoringData.is_string() ? scoringData.get<std::string>() : (scoringData.is_object() ? scoringData.dump() : "");
    m_drawn->m_game.emplace();
    m_drawn->m_aliases.clear();
    nlohmann::json aliases = decodeText(fieldOf(reply, "aliases"));
    if (aliases.is_object()) {
        for (const auto& [id, alias] : aliases.items())
            m_drawn->m_aliases[id] = alias.is_null() ? "" : valueText(alias);
    }
    m_drawn->m_chats = fieldOf(reply, "chat");
    m_drawn->m_howToScore = decodeText(scoringData);
    // With missing or unreadable rules an empty object stands in, so the later lookups find absent
    // fields rather than a value of another type.
    if (!m_drawn->m_howToScore.is_object())
        m_drawn->m_howToScore = nlohmann::json::object();
    nlohmann::json gameData = decodeText(fieldOf(reply, "gameData"));
    // The rules are decoded before this call because the record is read with them. Dumping with
    // the replace handler puts a substitute for invalid UTF-8, where the default handler would
    // throw.
    m_drawn->m_game->unserialize(gameData.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), m_drawn->m_howToScore);
    m_drawn->m_scoring.clear();
    nlohmann::json detail = decodeText(fieldOf(reply, "scoreDetail"));
    if (detail.is_object()) {
        for (const auto& [id, score] : detail.items())
            m_drawn->m_scoring[id] = score;
    }
    if (auto round = m_drawn->m_game->getRound()) {
        // A round above the game's last (a finished game the player moved on from) is answered with the last
        // one: that is the latest round there is.
        std::optional<long long> asked = roundNumber(m_roundID);
        // For example, round 6 asked of a game that ends at 5 is answered with 5, and the limit
        // falls from 6 to 5, so isLatestRound holds. After a deal no round was asked, so the
        // raised limit stays.
        if (asked && *asked > *round && m_maxRound && *m_maxRound > *round)
            m_maxRound = *round;
        m_roundID = *round;
    }
    layoutObjects();
}

// Ends a drawing for which there is no usable round: the message and a way back are all it gets,
// and no game buttons are made.
void GameScreen1::drawUnusableReply(const std::string& message)
{
    platform::Display& display = m_context.runtime().display();
    m_listHelper->stopSpinner();
    m_listHelper->drawTabBar(layer(), "");
    m_listHelper->addBackButton(layer(), "Back", [this] { onBack(); });
    auto text = display.newText(layer(), { .text = message, .font = m_listHelper->getMeasurements().fontName,
        .fontSize = 1.5 * m_drawn->m_measurements.fontSize, .wrapWidth = 0.9 * m_drawn->m_measurements.contentWidth,
        .align = platform::TextAlign::Center, .colour = platform::WHITE });
    text->setPosition(m_drawn->m_measurements.contentWidth / 2, m_drawn->m_measurements.contentHeight / 2);
    m_drawn->m_displayObjects["line1"] = text;
    m_listHelper->titleBarToFront();
}

// The order matters: drawBoards finds the opponent and fills the player groups, which the chips,
// labels and hints after it use, and the buttons must exist before showHideButtons sets their
// visibility.
void GameScreen1::layoutObjects()
{
    calculateMeasurements();
    drawChrome();
    TableBoard board(m_context.runtime().display(), m_drawn->m_measurements, *m_drawn->m_deckImages, m_listHelper->getMeasurements().fontName);
    m_drawn->m_displayObjects["scoringHints"]
        = board.displayScoringHints(layer(), m_drawn->m_howToScore, 0.9 * m_listHelper->getMeasurements().button.height);
    // A record with no turn set has nobody to play yet, so only the waiting text is shown, without
    // boards, buttons or a refresh timer.
    if (!m_drawn->m_game->whosTurn()) {
        const TableMeasurements& m = m_drawn->m_measurements;
        auto waiting = m_context.runtime().display().newText(layer(), { .text = WAITING_TEXT,
            .font = m_listHelper->getMeasurements().fontName, .fontSize = 1.5 * m.fontSize, .wrapWidth = m.contentWidth,
            .align = platform::TextAlign::Center, .colour = platform::WHITE });
        waiting->setPosition(m.contentWidth / 2, m.contentHeight / 2);
        m_drawn->m_displayObjects["line1"] = waiting;
        m_listHelper->titleBarToFront();
        return;
    }
    drawBoards();
    std::string whoseTurn = m_drawn->m_game->whoseTurn().value_or("");
    if (whoseTurn == ROUND_DONE || whoseTurn == GAME_DONE) {
        ScoreChips chips(m_context.runtime().display(), m_drawn->m_measurements, m_listHelper->getMeasurements().fontName);
        chips.drawScoring(*m_drawn->m_game, m_drawn->m_scoring, m_drawn->m_playerGroups, m_drawn->m_howToScore);
        // The chips of a scored round can reach into the corner where the rule icons stand, so the
        // icons are moved as soon as the chips are drawn.
        keepHintsClearOf(chips.chips());
    }
    if (m_drawn->m_game->isItMyTurn(playerID())) {
        drawMyTurn();
    } else if (whoseTurn == GAME_DONE) {
        // A game given up in the middle of a turn leaves cards dealt: a finished game shows them to nobody
        // and takes no more placements.
        drawGameDoneLabels();
    } else if (whoseTurn != ROUND_DONE) {
        // The timer starts only in this branch, while the opponent is awaited. A refresh during
        // the player's own turn would replace the drawing and lose the cards already put down.
        startTimer();
        drawRoundDoneLabels(m_drawn->m_opponentID);
    }
    // A hand dealt five cards has no discard; with another count the place is made even out of
    // turn, and showHideButtons below decides whether it is seen.
    if (isPineappleGame() && myHand() && myHand()->getNumberOfPlayableCards() != 5)
        m_drawn->m_dealtCards->drawPineappleDiscard();
    // This has to follow the chips and the opponent's cards, as it starts from where those have
    // pushed the icons.
    keepHintsClearOfTheOpponentsRows();
    drawButtons();
    showHideButtons();
    m_listHelper->titleBarToFront();
    drawUnreadBadge();
    // The boards come forward last and so lie above the dealt cards as well; a card being dragged
    // is raised over them when it is touched.
    for (const auto& [id, group] : m_drawn->m_playerGroups)
        group->toFront();
}

void GameScreen1::drawChrome()
{
    const nlohmann::json& rules = m_drawn->m_howToScore;
    std::optional<long long> rounds = roundNumber(fieldOf(rules, "m_rounds"));
    std::optional<long long> recordRound = m_drawn->m_game->getRound();
    int shown = static_cast<int>(roundNumber(m_roundID).value_or(1));
    int latest = static_cast<int>(m_maxRound.value_or(shown));
    // A record at round 3 with m_rounds 5 reads "Round 3 of 5". If the number of rounds cannot be
    // read, the title shows the field's own text and the round control below takes the latest
    // round as the total.
    std::string title = "Round " + (recordRound ? std::to_string(*recordRound) : roundText(m_roundID)) + " of "
        + (rounds ? std::to_string(*rounds) : valueText(fieldOf(rules, "m_rounds")));
    m_listHelper->drawTabBar(layer(), title);
    m_listHelper->drawRoundOf(shown, latest, static_cast<int>(rounds.value_or(latest)), layer(),
        [this](int round) { transitionToRound(round); });
    m_listHelper->addBackButton(layer(), "Back", [this] { onBack(); });
    m_listHelper->addButton(layer(), "options", [this] { onMore(); });
}

void GameScreen1::drawBoards()
{
    const TableMeasurements& m = m_drawn->m_measurements;
    TableBoard board(m_context.runtime().display(), m_drawn->m_measurements, *m_drawn->m_deckImages, m_listHelper->getMeasurements().fontName);
    board.setDealtCards(dealtCardsAtRight());
    const std::string me = playerID();
    double y = m.card.height / 2 + m.top;
    if (const TarrowindHand* hand = myHand()) {
        auto group = m_context.runtime().display().newGroup(layer());
        m_drawn->m_playerGroups[me] = group;
        // Only the player's own board is given the placement, so only its places can take a
        // dragged card; the opponent's board gets null. The returned measurements are kept for the
        // joker panel, which is set below this board.
        m_drawn->m_measurements.hand[me]
            = board.drawBoard(group, *hand, aliasOf(me), m_drawn->m_game->getTotalScore(me), m.card.width / 2 + 3, y, &m_drawn->m_dealtCards->placement());
    }
    m_drawn->m_opponentID.clear();
    // The opponent is the first player with a hand who is not this player. When nobody else has a
    // hand, the ID comes from the game itself, so that the labels and the chat still have one, and
    // no second board is drawn.
    for (const std::string& id : m_drawn->m_game->getHandPlayers()) {
        if (id != me) {
            m_drawn->m_opponentID = id;
            break;
        }
    }
    if (m_drawn->m_opponentID.empty()) {
        m_drawn->m_opponentID = m_drawn->m_game->getOtherPlayer(me).value_or("");
        return;
    }
    auto group = m_context.runtime().display().newGroup(layer());
    m_drawn->m_playerGroups[m_drawn->m_opponentID] = group;
    m_drawn->m_measurements.hand[m_drawn->m_opponentID] = board.drawBoard(group, *m_drawn->m_game->getPlayerHand(m_drawn->m_opponentID),
        aliasOf(m_drawn->m_opponentID), m_drawn->m_game->getTotalScore(m_drawn->m_opponentID), m.card.width / 2, y, nullptr);
    // The opponent's board is first drawn at the same height as the player's own, then the
    // finished group is moved as a whole so that its lower left corner stands 3 above the bottom
    // edge.
    placeByBottomLeft(*group, 0, m.contentHeight - 3);
}

// The most cards any hand holds dealt and unplaced: they stand at the screen's right edge, but in a
// finished game.
size_t GameScreen1::dealtCardsAtRight() const
{
    size_t dealt = 0;
    if (!m_drawn->m_game || m_drawn->m_game->whoseTurn().value_or("") == GAME_DONE)
        return dealt;
    for (const std::string& id : m_drawn->m_game->getHandPlayers())
        if (const TarrowindHand* hand = m_drawn->m_game->getPlayerHand(id))
            dealt = std::max(dealt, hand->getPlayableCards().size());
    return dealt;
}

void GameScreen1::drawMyTurn()
{
    if (const TarrowindHand* hand = myHand())
        m_drawn->m_dealtCards->drawPlayableCardsSorted(hand->getPlayableCards());
}

// Runs while the opponent's move is awaited. The lengths of the fixed words go along so that only
// the name between them may be shortened.
void GameScreen1::drawRoundDoneLabels(const std::string& id)
{
    auto [first, second] = turnLines(aliasOf(id));
    drawMultiLineLabel(first, second, platform::WHITE, std::string(TURN_HEAD).size(), std::string(TURN_TAIL).size());
    drawOtherPlayersCards(id);
}

void GameScreen1::drawMultiLineLabel(const std::string& first, const std::string& second, platform::Colour colour,
    size_t firstHead, size_t secondTail)
{
    const TableMeasurements& m = m_drawn->m_measurements;
    // The waiting text and the error message also use the name "line1", so lines already there are
    // taken off before new ones are stored under the same names.
    for (const char* name : { "line1", "line2" }) {
        auto found = m_drawn->m_displayObjects.find(name);
        if (found != m_drawn->m_displayObjects.end()) {
            found->second->removeSelf();
            m_drawn->m_displayObjects.erase(found);
        }
    }
    platform::Display& display = m_context.runtime().display();
    const std::string& font = m_listHelper->getMeasurements().fontName;
    // The lines keep clear of the next-game button at the left and the dealt cards at the right, on both
    // sides so that they stay centred.
    double side = std::max(m.nextButton.x + m.nextButton.width, m.dealtCardsWidth(dealtCardsAtRight())) + 0.25 * m.chipSize;
    platform::TextOptions line { .font = font, .fontSize = 1.5 * m.fontSize, .colour = colour,
        .fit = platform::TextFit::Shrink, .maxWidth = std::max(1.0, m.contentWidth - 2 * side) };
    // A name too long for the line is cut; the words around it ("It is ", "'s turn.") stay whole.
    auto fitted = [&](const std::string& text, size_t head, size_t tail) {
        // Each candidate is laid out without a parent, just to ask whether it would be cut; the
        // text that cutKeeping settles on is the one made on the layer.
        line.text = cutKeeping(text, head, tail, [&](const std::string& candidate) {
            platform::TextOptions probe = line;
            probe.text = candidate;
            return !display.newText(nullptr, probe)->isCut();
        });
        return display.newText(layer(), line);
    };
    auto line1 = fitted(first, firstHead, 0);
    // The two lines stand around the centre button's height: with a font size of 20 and the button
    // at 200, the first is set at 185 and the second at 225.
    line1->setPosition(m.contentWidth / 2, m.dealButton.y - 0.75 * m.fontSize);
    auto line2 = fitted(second, 0, secondTail);
    line2->setPosition(m.contentWidth / 2, line1->y() + 2 * m.fontSize);
    m_drawn->m_displayObjects["line1"] = line1;
    m_drawn->m_displayObjects["line2"] = line2;
}

void GameScreen1::drawOtherPlayersCards(const std::string& id)
{
    const TarrowindHand* hand = m_drawn->m_game ? m_drawn->m_game->getPlayerHand(id) : nullptr;
    if (!hand)
        return;
    TableBoard board(m_context.runtime().display(), m_drawn->m_measurements, *m_drawn->m_deckImages, m_listHelper->getMeasurements().fontName);
    keepHintsClearOf(board.drawOtherPlayersCards(layer(), *hand));
}

// The rule-set icons in the bottom-right corner move left of the opponent's cards or the score chips
// that share it.
void GameScreen1::keepHintsClearOf(std::vector<std::shared_ptr<platform::DisplayObject>> objects)
{
    auto hints = m_drawn->m_displayObjects.find("scoringHints");
    if (hints == m_drawn->m_displayObjects.end() || !hints->second)
        return;
    platform::DisplayObject& icons = *hints->second;
    // The icons only ever move left, so the objects are taken from the right: a shift that runs
    // into the next object is then corrected when that one is reached. In another order, an object
    // already passed could be covered again.
    std::sort(objects.begin(), objects.end(),
        [](const auto& a, const auto& b) { return a->contentBounds().right > b->contentBounds().right; });
    for (const auto& object : objects) {
        // The bounds are read anew for each object because the last one may have moved the icons.
        // Icons from 400 to 470 over an object starting at 420 move by 55, to 345 to 415, which
        // leaves a gap of 5. Touching edges are no overlap.
        platform::Bounds a = icons.contentBounds();
        platform::Bounds b = object->contentBounds();
        if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
            icons.setX(icons.x() - (a.right - b.left) - 5);
    }
}

// Moved left, the icons may reach the opponent's rows, which are drawn above them: then they are drawn
// smaller in the room left beside the rows, or where that is too little (the chips of a scored round fill
// the corner), they stand at the right edge just above the opponent's board.
void GameScreen1::keepHintsClearOfTheOpponentsRows()
{
    auto hints = m_drawn->m_displayObjects.find("scoringHints");
    auto board = m_drawn->m_playerGroups.find(m_drawn->m_opponentID);
    auto* icons = hints == m_drawn->m_displayObjects.end() ? nullptr : dynamic_cast<platform::Group*>(hints->second.get());
    if (!icons || icons->numChildren() == 0 || board == m_drawn->m_playerGroups.end())
        return;
    const TableMeasurements& m = m_drawn->m_measurements;
    // The right end of a row of five: one card and four steps. From a left edge of 0, with cards
    // 30 wide and a spacing of 32, that is 30 + 4 * 34 = 166.
    const double rowsRight = board->second->contentBounds().left + m.card.width + 4 * (m.cardSpacing.width + 2);
    platform::Bounds shown = icons->contentBounds();
    if (shown.left >= rowsRight + 5)
        return;
    // The right edge is kept and the width shrinks. With the rows ending at 166 and icons 80 wide
    // ending at 230, the room is 59 and the scale about 0.74. A room under 32 falls below 0.4, as
    // does a negative one, and the icons go above the board at full size.
    const double room = shown.right - rowsRight - 5;
    double scale = room / shown.width();
    double right = shown.right;
    double bottom = shown.bottom;
    if (scale < 0.4) {
        scale = 1;
        right = m.contentWidth - 5;
        bottom = board->second->contentBounds().top - 5;
    }
    platform::Bounds own = icons->localContentBounds();
    icons->setScale(scale, scale);
    // A group's position is that of its origin, not of its corner, so the scaled local right and
    // bottom edges are subtracted to make the visible corner land on the wanted point.
    icons->setPosition(right - scale * own.right, bottom - scale * own.bottom);
}

void GameScreen1::drawGameDoneLabels()
{
    const std::optional<std::string>& winner = m_drawn->m_game->winner();
    if (!winner)
        return;
    if (*winner == "TIE") {
        drawMultiLineLabel("The game", "ended in a tie.", WINNER_YELLOW);
        return;
    }
    // A winner whose ID has no alias in the reply gets no label, since there would be no name to
    // put before "is the winner!".
    auto alias = m_drawn->m_aliases.find(*winner);
    if (alias != m_drawn->m_aliases.end())
        drawMultiLineLabel(alias->second, "is the winner!", WINNER_YELLOW);
}

std::shared_ptr<platform::ImageButton> GameScreen1::makeCentreButton(const std::string& picture, const std::string& name)
{
    const TableMeasurements& m = m_drawn->m_measurements;
    platform::ImageButtonOptions options;
    options.defaultFile = picture;
    options.width = m.dealButton.width;
    options.height = m.dealButton.height;
    auto button = platform::ImageButton::create(m_context.runtime(), options);
    button->setName(name);
    // The measurements give the button's centre, while the position set here is its upper left
    // corner, hence half the size is taken off. The button is then stored under its name, by which
    // showHideButtons and the press handlers find it.
    button->setPosition(m.dealButton.x - m.dealButton.width / 2, m.dealButton.y - m.dealButton.height / 2);
    layer()->insert(button);
    m_drawn->m_displayObjects[name] = button;
    return button;
}

void GameScreen1::drawButtons()
{
    const TableMeasurements& m = m_drawn->m_measurements;
    makeCentreButton(CHECK_PICTURE, "Done")->onPress = [this](const platform::ButtonEvent&) { onDone(); };
    makeCentreButton(CHECK_PICTURE, "Deal")->onPress = [this](const platform::ButtonEvent&) { onDeal(); };
    auto next = makeCentreButton(ARROW_PICTURE, "Next");
    // Done and Deal share the centre spot and are told apart by visibility alone; the arrow is
    // moved from there to its own place at the left.
    next->setPosition(m.nextButton.x, m.nextButton.y - m.nextButton.height / 2);
    next->onPress = [this](const platform::ButtonEvent&) { onNext(); };
}

void GameScreen1::showHideButtons()
{
    // Runs after the layout and after each drop of a card. Before a reply has been read there is
    // no game to judge by, and nothing is changed.
    if (!m_drawn->m_game)
        return;
    bool latest = isLatestRound();
    bool myTurn = m_drawn->m_game->isItMyTurn(playerID());
    // Dealing is offered only on the latest round once it is scored. The arrow shows on the latest
    // round when it is neither the player's turn nor time to deal, so a browsed earlier round has
    // neither button.
    bool deal = m_drawn->m_game->whoseTurn() == ROUND_DONE && latest;
    auto show = [this](const char* name, bool visible) {
        auto found = m_drawn->m_displayObjects.find(name);
        if (found != m_drawn->m_displayObjects.end())
            found->second->setVisible(visible);
    };
    show("Done", handsAllPlaced() && myTurn);
    show("Deal", deal);
    show("Next", !myTurn && !deal && latest);
    m_drawn->m_dealtCards->setDiscardVisible(isPineappleGame() && needsDiscard() && myTurn);
}

void GameScreen1::drawUnreadBadge()
{
    m_listHelper->drawButtonBadge(layer(), ListHelper::RIGHTBUTTON, unreadCount());
}

// The chat field maps a player's ID to a count. A missing or unreadable entry counts as 0, and a
// fraction is cut off.
int GameScreen1::unreadCount() const
{
    std::optional<double> count = numberOf(fieldOf(m_drawn->m_chats, m_drawn->m_opponentID));
    return count ? static_cast<int>(*count) : 0;
}

std::string GameScreen1::aliasOf(const std::string& id) const
{
    auto found = m_drawn->m_aliases.find(id);
    return found == m_drawn->m_aliases.end() ? "" : found->second;
}

// False while either number is unknown, which hides both Deal and the arrow rather than offering
// them on a round that may be an old one.
bool GameScreen1::isLatestRound() const
{
    std::optional<long long> shown = roundNumber(m_roundID);
    return shown && m_maxRound && *shown == *m_maxRound;
}

bool GameScreen1::isPineappleGame() const
{
    return ScoringRules::isSwitchOn(fieldOf(m_drawn->m_howToScore, "m_pineapple"));
}

// With the pineapple rule on, five playable cards need no discard and another count, such as
// three, does; handsAllPlaced then also asks for a card on the discard place.
bool GameScreen1::needsDiscard() const
{
    const TarrowindHand* hand = myHand();
    return isPineappleGame() && hand && hand->getNumberOfPlayableCards() != 5;
}

bool GameScreen1::handsAllPlaced() const
{
    return m_drawn->m_dealtCards && m_drawn->m_dealtCards->placement().handsAllPlaced(needsDiscard());
}

TarrowindHand* GameScreen1::myHand()
{
    return m_drawn->m_game ? m_drawn->m_game->getPlayerHand(playerID()) : nullptr;
}

const TarrowindHand* GameScreen1::myHand() const
{
    return m_drawn->m_game ? m_drawn->m_game->getPlayerHand(playerID()) : nullptr;
}

std::string GameScreen1::playerID() const
{
    return m_context.state().m_playerID.value_or("");
}

// ---- The refresh timer.

void GameScreen1::startTimer()
{
    if (!m_drawn->m_settingsManager)
        return;
    nlohmann::json refresh = m_drawn->m_settingsManager->getGameScreenRefresh();
    // A missing preference and false both switch refreshing off. Otherwise each tick goes through
    // drawScreen, so the round is fetched and drawn anew rather than patched.
    if (refresh.is_null() || refresh == false)
        return;
    m_drawn->m_refreshTimer = m_context.runtime().startTimer(
        REFRESH_MS, [this] { drawScreen(m_gameID, m_roundID); }, platform::TimerMode::Repeat);
}

// ---- Submitting a turn and dealing.

void GameScreen1::onDone()
{
    auto done = m_drawn->m_displayObjects.find("Done");
    // The button's visibility serves as the lock: it is hidden below before anything is sent, so a
    // second press ends here and the cards are not added to the hand twice.
    if (done == m_drawn->m_displayObjects.end() || !done->second->isVisible())
        return;
    track("Done");
    TarrowindHand* hand = myHand();
    if (!handsAllPlaced() || !hand)
        return;
    // Dragging stops before the placements are read, so the board on the screen stays the one that
    // is sent.
    m_drawn->m_dealtCards->setDraggable(false);
    done->second->setVisible(false);
    m_drawn->m_dealtCards->setDiscardVisible(false);
    for (const auto& [code, type] : m_drawn->m_dealtCards->placement().placements())
        hand->addCard(code, type);
    // With a joker in the hand the turn waits for the player's choice, and the picker's callback
    // sends it; otherwise it goes out at once.
    if (hand->hasJoker())
        showChooseJokerCard(*hand);
    else
        updateRoundAfterDone();
}

void GameScreen1::showChooseJokerCard(TarrowindHand&)
{
    m_drawn->m_jokerPicker = std::make_unique<JokerPicker>(m_context.runtime(), m_drawn->m_measurements, m_listHelper->getMeasurements(),
        m_listHelper->measurer(), *m_drawn->m_deckImages);
    // The player's own board, drawn above the opponent's, stays in sight above the panel.
    const TableMeasurements& m = m_drawn->m_measurements;
    double ownBoardBottom = 0;
    // A board that was not drawn leaves the value at 0. The panel also gets 0 when the board
    // reaches 60% of the height or more: at a height of 320 the limit is 192, so 150 is passed on
    // and 200 is not.
    if (auto rows = m.hand.find(playerID()); rows != m.hand.end())
        ownBoardBottom = rows->second.longHand + 0.5 * m.card.height;
    m_drawn->m_jokerPicker->show(
        layer(),
        [this](const std::string& code) {
            if (TarrowindHand* hand = myHand())
                hand->setJokerValue(code);
            updateRoundAfterDone();
        },
        ownBoardBottom < 0.6 * m.contentHeight ? ownBoardBottom : 0);
}

void GameScreen1::updateRoundAfterDone()
{
    // Serializing has to come after the cards and the joker's value have been put into the hand,
    // as this text is the whole turn that the server receives.
    std::string record = m_drawn->m_game->serialize();
    m_drawn->m_dealtCards->setDraggable(false);
    updateRound(record);
}

void GameScreen1::updateRound(const std::string& record)
{
    m_listHelper->startSpinner(layer());
    // A turn whose every attempt failed may or may not have reached the server: the round is fetched
    // again, so the table shows what the server holds and the cards can be placed anew if need be.
    postChange(
        "updateRound.php", roundBody(roundText(m_roundID), record),
        [this](const platform::HttpReply& reply) {
            m_listHelper->stopSpinner();
            afterUpdateRound(reply.body);
        },
        [this] { reloadRound(); });
}

void GameScreen1::afterUpdateRound(const std::string& text)
{
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    std::optional<std::string> gameID = m_gameID;
    nlohmann::json round = m_roundID;
    // An accepted turn is answered with the new state of the round, so the same text is laid out
    // on a fresh drawing and no second request is needed. After any other answer the round is
    // fetched from the server.
    if (isAccepted(reply)) {
        initialize(gameID, round);
        handleIsItMyTurnResponse(text);
        return;
    }
    reloadRound();
}

void GameScreen1::reloadRound()
{
    // These are the keys that enterTable reads from a scene's parameters. The current round
    // therefore also becomes the latest one known, and the game's ID is left out when there is
    // none.
    nlohmann::json params = { { "roundID", m_roundID } };
    if (m_gameID)
        params["gameID"] = *m_gameID;
    enterTable(params);
}

void GameScreen1::onDeal()
{
    auto deal = m_drawn->m_displayObjects.find("Deal");
    if (deal == m_drawn->m_displayObjects.end() || !deal->second->isVisible())
        return;
    track("Deal");
    // One deal per press until the server answers.
    deal->second->setVisible(false);
    m_listHelper->startSpinner(layer());
    postChange("dealNewRound.php", roundBody(roundText(m_roundID)), [this](const platform::HttpReply& reply) {
        nlohmann::json parsed = nlohmann::json::parse(reply.body, nullptr, false);
        if (!isRoundState(parsed)) {
            // A refused deal leaves the scored round as it was.
            m_listHelper->stopSpinner();
            showHideButtons();
            m_context.runtime().showAlert("Alert", messageOf(parsed, UNUSABLE_TEXT), { "OK" });
            return;
        }
        // Deal shows only on the latest round, so the new round is the one after it: 2 becomes 3.
        m_maxRound = m_maxRound.value_or(0) + 1;
        std::optional<std::string> gameID = m_gameID;
        // The round is passed as null because its number comes from the reply's record, and
        // because the check there would otherwise compare it with the round just left.
        initialize(gameID, nlohmann::json());
        m_listHelper->stopSpinner();
        handleIsItMyTurnResponse(reply.body);
    },
        [this] { showHideButtons(); });
}

// ---- Browsing rounds and moving on.

void GameScreen1::transitionToRound(int round)
{
    m_listHelper->startSpinner(layer());
    slideOut([this, round] { drawScreen(m_gameID, round); });
}

void GameScreen1::slideOut(std::function<void()> then)
{
    platform::Runtime& runtime = m_context.runtime();
    // A refresh within the slide would draw again the table being left, and what the slide leads to never came.
    if (runtime.timers().isRunning(m_drawn->m_refreshTimer))
        runtime.cancelTimer(m_drawn->m_refreshTimer);
    platform::TransitionTarget target;
    target.x = -runtime.contentSize().width;
    target.y = 0;
    target.alpha = 1;
    runtime.transitionTo(layer(), target, SLIDE_MS, std::move(then));
}

void GameScreen1::onNext()
{
    auto next = m_drawn->m_displayObjects.find("Next");
    if (next == m_drawn->m_displayObjects.end() || !next->second->isVisible())
        return;
    // Moving on happens once per press; the table drawn next has its own arrow.
    next->second->setVisible(false);
    // This is sent before moving on, so that the change is already counted when loadNewGames
    // checks whether it has to wait.
    if (m_drawn->m_game && m_drawn->m_game->whoseTurn() == GAME_DONE)
        incrementRound();
    transitionToNextGame();
}

void GameScreen1::incrementRound()
{
    m_listHelper->startSpinner(layer());
    // Asks for the round after the last: a game of 5 rounds sends 6. Such a round is later
    // answered with the last real one, which handleIsItMyTurnResponse allows for.
    long long rounds = roundNumber(fieldOf(m_drawn->m_howToScore, "m_rounds")).value_or(0);
    postChange("incrementRound.php", roundBody(std::to_string(rounds + 1)), [this](const platform::HttpReply&) { m_listHelper->stopSpinner(); });
}

// Takes the next game from the queue. An empty queue is reloaded from the server once and tried
// again, and if it is still empty the player goes back to the games list.
void GameScreen1::transitionToNextGame()
{
    if (std::optional<NextGameEntry> entry = m_gameIDList.getNextGame()) {
        m_listHelper->startSpinner(layer());
        slideOut([this, entry = *entry] {
            // drawScreen does not set the latest round, so it is set here; otherwise the limit of
            // the game just left would decide which buttons the new one shows.
            m_maxRound = roundNumber(entry.roundID);
            drawScreen(entry.gameID, entry.roundID);
        });
        return;
    }
    platform::Runtime& runtime = m_context.runtime();
    if (runtime.random().between(1, 3) == 1 && m_context.state().m_adManager)
        m_context.state().m_adManager->showBigAd();
    // The flag is set once the list has been fetched for this drawing. Without it, an empty list
    // would send loadNewGames and this method round and round.
    if (m_drawn->m_reloaded) {
        onBack();
        return;
    }
    initialize(std::nullopt, nlohmann::json());
    calculateMeasurements();
    m_listHelper->addBackButton(layer(), "Back", [this] { onBack(); });
    m_listHelper->startSpinner(layer());
    loadNewGames();
}

void GameScreen1::loadNewGames()
{
    // A list fetched before a pending change is answered could still offer the game just played,
    // so the reload is noted and changeAnswered runs it later.
    if (m_changesUnderWay > 0) {
        m_afterChanges = AfterChanges::RELOAD_QUEUE;
        return;
    }
    FormBody body;
    body.add("playerID", playerID()).add("key", m_context.state().m_key);
    post("getListOfGames.php", body, [this](const platform::HttpReply& reply) {
        m_listHelper->stopSpinner();
        m_drawn->m_reloaded = true;
        m_gameIDList = NextGameQueue::fromListReply(reply.body);
        transitionToNextGame();
    });
}

// ---- The menu.

void GameScreen1::onMore()
{
    // The menu is built at the first press and afterwards only shown and hidden. It belongs to the
    // drawing, so a redrawn table starts without one.
    if (!m_drawn->m_menu) {
        createMenu();
        return;
    }
    if (m_drawn->m_menu->isVisible()) {
        hideMenu();
        return;
    }
    m_drawn->m_menu->setVisible(true);
    m_drawn->m_menu->toFront();
}

void GameScreen1::createMenu()
{
    auto options = m_listHelper->button();
    if (!options || !m_drawn->m_game)
        return;
    const Measurements& chrome = m_listHelper->getMeasurements();
    platform::Display& display = m_context.runtime().display();
    // The question is picked when the menu is built, by whether the player is winning at that
    // moment, and kept for the alert.
    m_drawn->m_giveUpQuestion = m_drawn->m_game->isWinning(playerID()) ? FORFEIT_QUESTION : GIVE_UP_QUESTION;
    m_drawn->m_menu = display.newGroup(layer());
    m_drawn->m_displayObjects["menu"] = m_drawn->m_menu;
    struct Entry {
        const char* label;
        std::function<void()> action;
    };
    std::vector<Entry> entries { { "Sort Hand", [this] { sortHand(); hideMenu(); } },
        { "Scoring", [this] { onScoring(); } } };
    // A finished game cannot be given up, and Chat needs a record with a turn set; leaving an
    // entry out moves the later ones up, as positions follow the index.
    if (m_drawn->m_game->gameState() != GAME_DONE)
        entries.push_back({ "Give Up", [this] { onGiveUp(); } });
    bool chat = m_drawn->m_game->whosTurn().has_value();
    if (chat)
        entries.push_back({ "Chat", [this] { onChat(); } });
    const double height = chrome.button.height;
    const double right = platform::getRight(*options);
    const double bottom = platform::getBottom(*options);
    for (size_t k = 0; k < entries.size(); ++k) {
        platform::ImageButtonOptions look;
        look.defaultFile = MENU_PICTURE;
        look.width = chrome.menuWidth;
        look.height = height;
        look.label = entries[k].label;
        look.font = chrome.fontName;
        look.fontSize = 0.35 * height;
        look.labelColour = platform::WHITE;
        look.overLabelColour = platform::WHITE;
        auto button = platform::ImageButton::create(m_context.runtime(), look);
        // The entries hang below the options button and line up with its right edge: with its
        // bottom at 40 and a height of 40, they start at 40, 80 and 120.
        button->setPosition(right - chrome.menuWidth, bottom + static_cast<double>(k) * height);
        // The action is copied into the handler because the entries vector is gone when this
        // method returns.
        button->onPress = [action = entries[k].action](const platform::ButtonEvent&) { action(); };
        m_drawn->m_menu->insert(button);
        if (std::string(entries[k].label) == "Chat")
            m_listHelper->drawEntryBadge(m_drawn->m_menu, *button, unreadCount());
    }
}

void GameScreen1::hideMenu()
{
    if (m_drawn->m_menu)
        m_drawn->m_menu->setVisible(false);
}

void GameScreen1::sortHand()
{
    // The order flips with each call, even when there is no hand to sort, and outlasts a redraw of
    // the table. Cards already on a place stay there, and out of turn there are no pictures in the
    // column to lay anew.
    m_sortBy = m_sortBy == CardOrder::VALUE ? CardOrder::SUIT : CardOrder::VALUE;
    const TarrowindHand* hand = myHand();
    if (!hand || !m_drawn->m_dealtCards)
        return;
    m_drawn->m_dealtCards->redrawPlayableCards(hand->getPlayableCards(), m_sortBy);
}

void GameScreen1::onShake()
{
    sortHand();
}

void GameScreen1::onGiveUp()
{
    platform::Runtime& runtime = m_context.runtime();
    std::function<void(const platform::AlertResult&)> answer = [this](const platform::AlertResult& result) {
        hideMenu();
        // Index 1 is "Yes", the second label. An alert closed in another way than by a click gives
        // nothing up.
        if (result.action == platform::AlertAction::Clicked && result.index == 1)
            onResign();
    };
    // The refresh timer may draw the table anew while the question is open: the answer belongs to the visit.
    runtime.showAlert("Alert", m_drawn->m_giveUpQuestion, { "No", "Yes" }, runtime.bindToVisit(std::move(answer)));
}

void GameScreen1::onResign()
{
    const State& state = m_context.state();
    m_listHelper->startSpinner(layer());
    FormBody body;
    body.add("gameID", m_gameID.value_or(""))
        .add("key", state.m_key)
        .add("playerID", playerID())
        .add("quit", "true")
        .add("version", state.m_version);
    // Leaving after giving up must not depend on the table not refreshing meanwhile.
    post("declineGame.php", body, [this](const platform::HttpReply&) { onBack(); }, platform::Lifetime::Visit);
}

void GameScreen1::onScoring()
{
    track("Game Screen View Scoring");
    // The round and game travel along under the keys that enterTable reads, next to the name of
    // the scene to go back to.
    nlohmann::json params = { { "scoring", m_drawn->m_scoringRules }, { "name", "Scoring" }, { "back", GAME_SCREEN_SCENE },
        { "roundID", m_roundID } };
    if (m_gameID)
        params["gameID"] = *m_gameID;
    m_context.runtime().gotoScene(RULES_SCENE, platform::SceneOptions { .params = params });
}

void GameScreen1::onChat()
{
    track("Chat From GameScreen");
    nlohmann::json params = { { "chatPlayerID", m_drawn->m_opponentID }, { "alias", aliasOf(m_drawn->m_opponentID) },
        { "back", GAME_SCREEN_SCENE }, { "roundID", m_roundID } };
    if (m_gameID)
        params["gameID"] = *m_gameID;
    m_context.runtime().gotoScene(CHAT_SCENE, platform::SceneOptions { .params = params });
}

void GameScreen1::onBack()
{
    // The games list, asked before the server has answered a turn, a deal or the move on from a finished
    // game, would still show the game awaiting the player.
    if (m_changesUnderWay > 0) {
        // Replaces a queue reload that may be waiting: a player who has asked to leave no longer
        // needs the next game.
        m_afterChanges = AfterChanges::GAMES_LIST;
        if (m_listHelper)
            m_listHelper->startSpinner(layer());
        return;
    }
    m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
}

// ---- Requests.

void GameScreen1::post(const std::string& script, FormBody body, std::function<void(const platform::HttpReply&)> listener,
    platform::Lifetime lifetime, std::function<void()> onFailure)
{
    std::string url = m_context.scriptUrl(script);
    track(url);
    m_context.requests().requestWithRetry(url, RequestMethod::POST, std::move(listener),
        RequestParams { .body = std::move(body), .listenerLifetime = lifetime, .onFailure = std::move(onFailure) });
}

// A request that changes the game. Its reply and its last failure reach the drawing that sent it; what reads
// the change (the games list, a reload of the queue) waits for it, whatever drawing is shown by then.
void GameScreen1::postChange(const std::string& script, FormBody body, std::function<void(const platform::HttpReply&)> listener,
    std::function<void()> onFailure)
{
    platform::Runtime& runtime = m_context.runtime();
    // Only the inner callbacks are tied to the drawing. The outer ones belong to the visit,
    // because the counter has to go down even when the table was redrawn meanwhile; otherwise it
    // would stay above zero and onBack would keep waiting.
    std::function<void(const platform::HttpReply&)> drawnListener = runtime.bindToDrawing(std::move(listener));
    std::function<void()> drawnFailure = runtime.bindToDrawing(std::move(onFailure));
    ++m_changesUnderWay;
    post(
        script, std::move(body),
        [this, drawnListener](const platform::HttpReply& reply) {
            // Counting comes first: when it leads to the games list, the table is on its way out
            // and the reply is not drawn.
            if (changeAnswered())
                drawnListener(reply);
        },
        platform::Lifetime::Visit,
        [this, drawnFailure] {
            if (changeAnswered())
                drawnFailure();
        });
}

// Runs what waited for the changes once the last is answered; false when the table is left instead.
bool GameScreen1::changeAnswered()
{
    // With two changes pending, the first answer brings the count to 1 and releases nothing yet;
    // the second brings it to 0 and runs what waited.
    if (--m_changesUnderWay > 0)
        return true;
    // The note is cleared before it is acted on, so it cannot run twice. The count is already 0
    // here, which lets onBack and loadNewGames go ahead instead of waiting again.
    AfterChanges after = std::exchange(m_afterChanges, AfterChanges::NOTHING);
    if (after == AfterChanges::GAMES_LIST) {
        onBack();
        return false;
    }
    if (after == AfterChanges::RELOAD_QUEUE)
        loadNewGames();
    return true;
}

void GameScreen1::track(const std::string& text)
{
    if (m_context.state().m_analytics)
        m_context.state().m_analytics->track(text);
}

// ---- Clean-up.

void GameScreen1::cleanUp()
{
    endDrawing();
    // An empty record takes the old one's place rather than null, because the methods here use
    // m_drawn without checking it.
    m_drawn = std::make_unique<Drawn>();
    m_gameIDList = NextGameQueue {};
    m_maxRound.reset();
    m_changesUnderWay = 0;
    m_afterChanges = AfterChanges::NOTHING;
}

}
