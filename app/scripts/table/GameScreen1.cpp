#include "app/scripts/table/GameScreen1.h"

#include <algorithm>

#include "app/scripts/lobby/ScoringRules.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/SettingsManager.h"
#include "app/scripts/table/ScoreChips.h"
#include "app/scripts/table/TableBoard.h"
#include "app/scripts/table/TableTexts.h"

#include "platform/controls/ImageButton.h"

namespace app {

namespace {

constexpr const char* ROUND_DONE = "roundDone";
constexpr const char* GAME_DONE = "gameDone";
constexpr const char* CHECK_PICTURE = "images/check.png";
constexpr const char* ARROW_PICTURE = "images/arrow.png";
constexpr const char* MENU_PICTURE = "images/menu.png";
constexpr const char* UNUSABLE_TEXT = "This game cannot be shown just now.  Please try again later.";
const platform::Colour WINNER_YELLOW { 255, 255, 0, 255 };

nlohmann::json decodeText(const nlohmann::json& value)
{
    if (value.is_object())
        return value;
    if (!value.is_string())
        return nlohmann::json();
    return nlohmann::json::parse(value.get<std::string>(), nullptr, false);
}

const nlohmann::json& field(const nlohmann::json& object, const std::string& key)
{
    static const nlohmann::json NONE;
    if (!object.is_object())
        return NONE;
    auto found = object.find(key);
    return found == object.end() ? NONE : *found;
}

// A reply the table can lay out: an object whose gameData holds a record.
bool isRoundState(const nlohmann::json& reply)
{
    return reply.is_object() && decodeText(field(reply, "gameData")).is_object();
}

std::string messageOf(const nlohmann::json& reply, const std::string& fallback)
{
    const nlohmann::json& message = field(reply, "message");
    return message.is_string() && !message.get_ref<const std::string&>().empty() ? message.get<std::string>() : fallback;
}

bool isAccepted(const nlohmann::json& reply)
{
    const nlohmann::json& result = field(reply, "result");
    return (result.is_number_integer() && result == 1) || result == "1";
}

}

GameScreen1::GameScreen1(AppContext& context)
    : Screen(context)
{
}

GameScreen1::~GameScreen1() = default;

void GameScreen1::create(platform::SceneEvent&)
{
    m_shakeListener = m_context.runtime().addShakeListener([this] { onShake(); });
}

void GameScreen1::enter(platform::SceneEvent& event)
{
    m_view = event.view;
    if (m_background && m_background->parent() != m_view)
        m_background.reset();
    enterTable(event.params);
}

void GameScreen1::destroy(platform::SceneEvent& event)
{
    // Re-entering the table discards the old view after the new visit has drawn; that drawing stays.
    if (event.view && m_view && event.view != m_view)
        return;
    cleanUp(true);
}

void GameScreen1::enterTable(const nlohmann::json& params)
{
    const nlohmann::json& gameID = field(params, "gameID");
    const nlohmann::json& round = field(params, "roundID");
    if (field(params, "gameIDList").is_array()) {
        m_gameIDList = NextGameQueue::fromParams(params["gameIDList"]);
        if (auto id = gameIDOf(gameID))
            m_gameIDList.markShown(*id);
    }
    m_maxRound = roundNumber(round);
    drawScreen(gameIDOf(gameID), round);
}

void GameScreen1::initialize(const std::optional<std::string>& gameID, const nlohmann::json& round)
{
    platform::Runtime& runtime = m_context.runtime();
    m_settingsManager = std::make_unique<SettingsManager>(runtime.documents());
    m_listHelper = std::make_unique<ListHelper>(m_context);
    m_deckImages = std::make_unique<DeckImages>(runtime.display(), m_settingsManager->getFourColor());
    m_gameID = gameID;
    m_roundID = round;
    m_dealtCards = std::make_unique<DealtCards>(runtime, m_measurements, *m_deckImages, m_view);
    m_dealtCards->onPlacementChanged = [this] { showHideButtons(); };
    m_reloaded = false;
    ++m_drawing;
}

void GameScreen1::calculateMeasurements()
{
    platform::Runtime& runtime = m_context.runtime();
    m_listHelper->calculateMeasurements();
    platform::Size content = runtime.contentSize();
    m_measurements = computeTableMeasurements(
        m_listHelper->getMeasurements(), content.width, content.height, runtime.device().statusBarHeight);
    m_listHelper->getMeasurements().fontSize = m_measurements.fontSize;
}

void GameScreen1::drawScreen(const std::optional<std::string>& gameID, const nlohmann::json& round)
{
    if (!m_view)
        return;
    cleanUp(false);
    initialize(gameID, round);
    platform::Size content = m_context.runtime().contentSize();
    if (!m_background) {
        auto background = m_context.runtime().display().newRect(m_view, content.width, content.height);
        background->setReferencePoint(platform::ReferencePoint::TopLeft);
        background->setPosition(0, 0);
        background->setFillColour({ 115, 115, 115, 255 });
        background->setName("background");
        m_background = background;
    } else {
        m_background->toFront();
    }
    calculateMeasurements();
    if (!m_gameID || !roundNumber(m_roundID)) {
        drawUnusableReply(UNUSABLE_TEXT);
        return;
    }
    // A way out while the round is on its way, also when it never comes.
    m_listHelper->addBackButton(m_view, "Back", [this] { onBack(); });
    m_listHelper->startSpinner(m_view);
    getRoundData();
}

void GameScreen1::getRoundData()
{
    const State& state = m_context.state();
    FormBody body;
    body.add("gameID", m_gameID.value_or(""))
        .add("playerID", playerID())
        .add("roundID", roundText(m_roundID))
        .add("key", state.m_key)
        .add("version", state.m_version);
    int drawing = m_drawing;
    post("isItMyTurn.php", body, [this, drawing](const platform::HttpReply& reply) { onGotRoundData(reply, drawing); });
}

void GameScreen1::onGotRoundData(const platform::HttpReply& reply, int drawing)
{
    // A fetch overtaken by a newer drawing (a refresh, another round) would show a stale round.
    if (!m_listHelper || drawing != m_drawing)
        return;
    m_listHelper->stopSpinner();
    handleIsItMyTurnResponse(reply.body);
}

void GameScreen1::handleIsItMyTurnResponse(const std::string& text)
{
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (!isRoundState(reply)) {
        m_context.runtime().log().warn("the round's state could not be read");
        drawUnusableReply(messageOf(reply, UNUSABLE_TEXT));
        return;
    }
    const nlohmann::json& scoringData = field(reply, "scoringData");
    m_scoringRules = scoringData.is_string() ? scoringData.get<std::string>() : (scoringData.is_object() ? scoringData.dump() : "");
    m_game.emplace();
    m_aliases.clear();
    nlohmann::json aliases = decodeText(field(reply, "aliases"));
    if (aliases.is_object()) {
        for (const auto& [id, alias] : aliases.items())
            m_aliases[id] = alias.is_null() ? "" : valueText(alias);
    }
    m_chats = field(reply, "chat");
    m_howToScore = decodeText(scoringData);
    if (!m_howToScore.is_object())
        m_howToScore = nlohmann::json::object();
    nlohmann::json gameData = decodeText(field(reply, "gameData"));
    m_game->unserialize(gameData.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), m_howToScore);
    m_scoring.clear();
    nlohmann::json detail = decodeText(field(reply, "scoreDetail"));
    if (detail.is_object()) {
        for (const auto& [id, score] : detail.items())
            m_scoring[id] = score;
    }
    if (auto round = m_game->getRound())
        m_roundID = *round;
    layoutObjects();
}

void GameScreen1::drawUnusableReply(const std::string& message)
{
    platform::Display& display = m_context.runtime().display();
    m_listHelper->stopSpinner();
    m_listHelper->drawTabBar(m_view, "");
    m_listHelper->addBackButton(m_view, "Back", [this] { onBack(); });
    auto text = display.newText(m_view, { .text = message, .font = m_listHelper->getMeasurements().fontName,
        .fontSize = 1.5 * m_measurements.fontSize, .wrapWidth = 0.9 * m_measurements.contentWidth,
        .align = platform::TextAlign::Center, .colour = platform::WHITE });
    text->setPosition(m_measurements.contentWidth / 2, m_measurements.contentHeight / 2);
    m_displayObjects["line1"] = text;
    m_listHelper->titleBarToFront();
}

void GameScreen1::layoutObjects()
{
    calculateMeasurements();
    drawChrome();
    TableBoard board(m_context.runtime().display(), m_measurements, *m_deckImages, m_listHelper->getMeasurements().fontName);
    m_displayObjects["scoringHints"]
        = board.displayScoringHints(m_view, m_howToScore, 0.9 * m_listHelper->getMeasurements().button.height);
    if (!m_game->whosTurn()) {
        const TableMeasurements& m = m_measurements;
        auto waiting = m_context.runtime().display().newText(m_view, { .text = WAITING_TEXT,
            .font = m_listHelper->getMeasurements().fontName, .fontSize = 1.5 * m.fontSize, .wrapWidth = m.contentWidth,
            .align = platform::TextAlign::Center, .colour = platform::WHITE });
        waiting->setPosition(m.contentWidth / 2, m.contentHeight / 2);
        m_displayObjects["line1"] = waiting;
        m_listHelper->titleBarToFront();
        return;
    }
    drawBoards();
    std::string whoseTurn = m_game->whoseTurn().value_or("");
    if (whoseTurn == ROUND_DONE || whoseTurn == GAME_DONE) {
        ScoreChips chips(m_context.runtime().display(), m_measurements, m_listHelper->getMeasurements().fontName);
        chips.drawScoring(*m_game, m_scoring, m_playerGroups, m_howToScore);
    }
    if (m_game->isItMyTurn(playerID())) {
        drawMyTurn();
    } else if (whoseTurn == GAME_DONE) {
        drawGameDoneLabels();
        drawMyTurn();
        drawOtherPlayersCards(m_opponentID);
    } else if (whoseTurn != ROUND_DONE) {
        startTimer();
        drawRoundDoneLabels(m_opponentID);
    }
    if (isPineappleGame() && myHand() && myHand()->getNumberOfPlayableCards() != 5)
        m_dealtCards->drawPineappleDiscard();
    drawButtons();
    showHideButtons();
    m_listHelper->titleBarToFront();
    drawUnreadBadge();
    for (const auto& [id, group] : m_playerGroups)
        group->toFront();
}

void GameScreen1::drawChrome()
{
    const nlohmann::json& rules = m_howToScore;
    std::optional<long long> rounds = roundNumber(field(rules, "m_rounds"));
    std::optional<long long> recordRound = m_game->getRound();
    int shown = static_cast<int>(roundNumber(m_roundID).value_or(1));
    int latest = static_cast<int>(m_maxRound.value_or(shown));
    std::string title = "Round " + (recordRound ? std::to_string(*recordRound) : roundText(m_roundID)) + " of "
        + (rounds ? std::to_string(*rounds) : valueText(field(rules, "m_rounds")));
    m_listHelper->drawTabBar(m_view, title);
    m_listHelper->drawRoundOf(shown, latest, static_cast<int>(rounds.value_or(latest)), m_view,
        [this](int round) { transitionToRound(round); });
    m_listHelper->addBackButton(m_view, "Back", [this] { onBack(); });
    m_listHelper->addButton(m_view, "options", [this] { onMore(); });
}

void GameScreen1::drawBoards()
{
    const TableMeasurements& m = m_measurements;
    TableBoard board(m_context.runtime().display(), m_measurements, *m_deckImages, m_listHelper->getMeasurements().fontName);
    const std::string me = playerID();
    double y = m.card.height / 2 + m.top;
    if (const TarrowindHand* hand = myHand()) {
        auto group = m_context.runtime().display().newGroup(m_view);
        m_playerGroups[me] = group;
        m_measurements.hand[me]
            = board.drawBoard(group, *hand, aliasOf(me), m_game->getTotalScore(me), m.card.width / 2 + 3, y, &m_dealtCards->placement());
    }
    m_opponentID.clear();
    for (const std::string& id : m_game->getHandPlayers()) {
        if (id != me) {
            m_opponentID = id;
            break;
        }
    }
    if (m_opponentID.empty()) {
        m_opponentID = m_game->getOtherPlayer(me).value_or("");
        return;
    }
    auto group = m_context.runtime().display().newGroup(m_view);
    m_playerGroups[m_opponentID] = group;
    m_measurements.hand[m_opponentID] = board.drawBoard(group, *m_game->getPlayerHand(m_opponentID),
        aliasOf(m_opponentID), m_game->getTotalScore(m_opponentID), m.card.width / 2, y, nullptr);
    placeByBottomLeft(*group, 0, m.contentHeight - 3);
}

void GameScreen1::drawMyTurn()
{
    if (const TarrowindHand* hand = myHand())
        m_dealtCards->drawPlayableCardsSorted(hand->getPlayableCards());
}

void GameScreen1::drawRoundDoneLabels(const std::string& id)
{
    auto [first, second] = turnLines(aliasOf(id));
    drawMultiLineLabel(first, second, platform::WHITE);
    drawOtherPlayersCards(id);
}

void GameScreen1::drawMultiLineLabel(const std::string& first, const std::string& second, platform::Colour colour)
{
    const TableMeasurements& m = m_measurements;
    for (const char* name : { "line1", "line2" }) {
        auto found = m_displayObjects.find(name);
        if (found != m_displayObjects.end()) {
            found->second->removeSelf();
            m_displayObjects.erase(found);
        }
    }
    platform::Display& display = m_context.runtime().display();
    const std::string& font = m_listHelper->getMeasurements().fontName;
    // The lines keep clear of the next-game button at the left and the dealt cards at the right, on both
    // sides so that they stay centred.
    double side = std::max(m.nextButton.x + m.nextButton.width, m.card.width) + 0.25 * m.chipSize;
    platform::TextOptions line { .text = first, .font = font, .fontSize = 1.5 * m.fontSize, .colour = colour,
        .fit = platform::TextFit::Shrink, .maxWidth = std::max(1.0, m.contentWidth - 2 * side) };
    auto line1 = display.newText(m_view, line);
    line1->setPosition(m.contentWidth / 2, m.dealButton.y - 0.75 * m.fontSize);
    line.text = second;
    auto line2 = display.newText(m_view, line);
    line2->setPosition(m.contentWidth / 2, line1->y() + 2 * m.fontSize);
    m_displayObjects["line1"] = line1;
    m_displayObjects["line2"] = line2;
}

void GameScreen1::drawOtherPlayersCards(const std::string& id)
{
    const TarrowindHand* hand = m_game ? m_game->getPlayerHand(id) : nullptr;
    if (!hand)
        return;
    TableBoard board(m_context.runtime().display(), m_measurements, *m_deckImages, m_listHelper->getMeasurements().fontName);
    // The rule-set icons in the bottom-right corner move left of the opponent's cards, which fill it.
    auto hints = m_displayObjects.find("scoringHints");
    for (auto& image : board.drawOtherPlayersCards(m_view, *hand)) {
        m_cardObjects.push_back(image);
        if (hints == m_displayObjects.end() || !hints->second)
            continue;
        platform::DisplayObject& icons = *hints->second;
        platform::Bounds a = icons.contentBounds();
        platform::Bounds b = image->contentBounds();
        if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
            icons.setX(icons.x() - (a.right - b.left) - 5);
    }
}

void GameScreen1::drawGameDoneLabels()
{
    const std::optional<std::string>& winner = m_game->winner();
    if (!winner)
        return;
    if (*winner == "TIE") {
        drawMultiLineLabel("The game", "ended in a tie.", WINNER_YELLOW);
        return;
    }
    auto alias = m_aliases.find(*winner);
    if (alias != m_aliases.end())
        drawMultiLineLabel(alias->second, "is the winner!", WINNER_YELLOW);
}

std::shared_ptr<platform::ImageButton> GameScreen1::makeCentreButton(const std::string& picture, const std::string& name)
{
    const TableMeasurements& m = m_measurements;
    platform::ImageButtonOptions options;
    options.defaultFile = picture;
    options.width = m.dealButton.width;
    options.height = m.dealButton.height;
    auto button = platform::ImageButton::create(m_context.runtime(), options);
    button->setName(name);
    button->setPosition(m.dealButton.x - m.dealButton.width / 2, m.dealButton.y - m.dealButton.height / 2);
    m_view->insert(button);
    m_displayObjects[name] = button;
    return button;
}

void GameScreen1::drawButtons()
{
    const TableMeasurements& m = m_measurements;
    makeCentreButton(CHECK_PICTURE, "Done")->onPress = [this](const platform::ButtonEvent&) { onDone(); };
    makeCentreButton(CHECK_PICTURE, "Deal")->onPress = [this](const platform::ButtonEvent&) { onDeal(); };
    auto next = makeCentreButton(ARROW_PICTURE, "Next");
    next->setPosition(m.nextButton.x, m.nextButton.y - m.nextButton.height / 2);
    next->onPress = [this](const platform::ButtonEvent&) { onNext(); };
}

void GameScreen1::showHideButtons()
{
    if (!m_game)
        return;
    bool latest = isLatestRound();
    bool myTurn = m_game->isItMyTurn(playerID());
    bool deal = m_game->whoseTurn() == ROUND_DONE && latest;
    auto show = [this](const char* name, bool visible) {
        auto found = m_displayObjects.find(name);
        if (found != m_displayObjects.end())
            found->second->setVisible(visible);
    };
    show("Done", handsAllPlaced() && myTurn);
    show("Deal", deal);
    show("Next", !myTurn && !deal && latest);
    m_dealtCards->setDiscardVisible(isPineappleGame() && needsDiscard() && myTurn);
}

void GameScreen1::drawUnreadBadge()
{
    auto corner = m_listHelper->getNotificationCoordForButton(ListHelper::RIGHTBUTTON);
    if (corner)
        m_listHelper->drawChatNotifier(m_view, corner->x, corner->y, platform::ReferencePoint::Center, unreadCount());
}

int GameScreen1::unreadCount() const
{
    std::optional<double> count = numberOf(field(m_chats, m_opponentID));
    return count ? static_cast<int>(*count) : 0;
}

std::string GameScreen1::aliasOf(const std::string& id) const
{
    auto found = m_aliases.find(id);
    return found == m_aliases.end() ? "" : found->second;
}

bool GameScreen1::isLatestRound() const
{
    std::optional<long long> shown = roundNumber(m_roundID);
    return shown && m_maxRound && *shown == *m_maxRound;
}

bool GameScreen1::isPineappleGame() const
{
    return ScoringRules::isSwitchOn(field(m_howToScore, "m_pineapple"));
}

bool GameScreen1::needsDiscard() const
{
    const TarrowindHand* hand = myHand();
    return isPineappleGame() && hand && hand->getNumberOfPlayableCards() != 5;
}

bool GameScreen1::handsAllPlaced() const
{
    return m_dealtCards && m_dealtCards->placement().handsAllPlaced(needsDiscard());
}

TarrowindHand* GameScreen1::myHand()
{
    return m_game ? m_game->getPlayerHand(playerID()) : nullptr;
}

const TarrowindHand* GameScreen1::myHand() const
{
    return m_game ? m_game->getPlayerHand(playerID()) : nullptr;
}

std::string GameScreen1::playerID() const
{
    return m_context.state().m_playerID.value_or("");
}

// ---- The refresh timer.

void GameScreen1::startTimer()
{
    if (!m_settingsManager)
        return;
    nlohmann::json refresh = m_settingsManager->getGameScreenRefresh();
    if (refresh.is_null() || refresh == false)
        return;
    cancelAllTimers();
    m_timerStash.push_back(m_context.runtime().startTimer(
        REFRESH_MS, [this] { drawScreen(m_gameID, m_roundID); }, platform::TimerMode::Repeat));
}

void GameScreen1::cancelAllTimers()
{
    platform::Runtime& runtime = m_context.runtime();
    for (const auto& timer : m_timerStash) {
        if (runtime.timers().isRunning(timer))
            runtime.cancelTimer(timer);
    }
    m_timerStash.clear();
}

// ---- Submitting a turn and dealing.

void GameScreen1::onDone()
{
    auto done = m_displayObjects.find("Done");
    if (done == m_displayObjects.end() || !done->second->isVisible())
        return;
    track("Done");
    TarrowindHand* hand = myHand();
    if (!handsAllPlaced() || !hand)
        return;
    m_dealtCards->setDraggable(false);
    done->second->setVisible(false);
    m_dealtCards->setDiscardVisible(false);
    for (const auto& [code, type] : m_dealtCards->placement().placements())
        hand->addCard(code, type);
    if (hand->hasJoker())
        showChooseJokerCard(*hand);
    else
        updateRoundAfterDone();
}

void GameScreen1::showChooseJokerCard(TarrowindHand&)
{
    m_jokerPicker = std::make_unique<JokerPicker>(m_context.runtime(), m_measurements, m_listHelper->getMeasurements(),
        m_listHelper->measurer(), *m_deckImages);
    // The player's own board, drawn above the opponent's, stays in sight above the panel.
    double ownBoardBottom = 0;
    if (auto rows = m_measurements.hand.find(playerID()); rows != m_measurements.hand.end())
        ownBoardBottom = rows->second.longHand + 0.5 * m_measurements.card.height;
    m_jokerPicker->show(
        m_view,
        [this](const std::string& code) {
            if (TarrowindHand* hand = myHand())
                hand->setJokerValue(code);
            updateRoundAfterDone();
        },
        ownBoardBottom < 0.6 * m_measurements.contentHeight ? ownBoardBottom : 0);
}

void GameScreen1::updateRoundAfterDone()
{
    std::string record = m_game->serialize();
    m_dealtCards->setDraggable(false);
    updateRound(record);
}

void GameScreen1::updateRound(const std::string& record)
{
    const State& state = m_context.state();
    m_listHelper->startSpinner(m_view);
    FormBody body;
    body.add("gameID", m_gameID.value_or(""))
        .add("playerID", playerID())
        .add("gameData", record)
        .add("roundID", roundText(m_roundID))
        .add("key", state.m_key)
        .add("version", state.m_version);
    post("updateRound.php", body, [this](const platform::HttpReply& reply) {
        if (!m_listHelper)
            return;
        m_listHelper->stopSpinner();
        afterUpdateRound(reply.body);
    });
}

void GameScreen1::afterUpdateRound(const std::string& text)
{
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    std::optional<std::string> gameID = m_gameID;
    nlohmann::json round = m_roundID;
    if (isAccepted(reply)) {
        cleanUp(false);
        initialize(gameID, round);
        handleIsItMyTurnResponse(text);
        return;
    }
    cleanUp(false);
    nlohmann::json params = { { "roundID", round } };
    if (gameID)
        params["gameID"] = *gameID;
    enterTable(params);
}

void GameScreen1::onDeal()
{
    auto deal = m_displayObjects.find("Deal");
    if (deal == m_displayObjects.end() || !deal->second->isVisible())
        return;
    track("Deal");
    const State& state = m_context.state();
    m_listHelper->startSpinner(m_view);
    FormBody body;
    body.add("gameID", m_gameID.value_or(""))
        .add("playerID", playerID())
        .add("roundID", roundText(m_roundID))
        .add("key", state.m_key)
        .add("version", state.m_version);
    post("dealNewRound.php", body, [this](const platform::HttpReply& reply) {
        if (!m_listHelper)
            return;
        nlohmann::json parsed = nlohmann::json::parse(reply.body, nullptr, false);
        if (!isRoundState(parsed)) {
            // A refused deal leaves the scored round as it was.
            m_listHelper->stopSpinner();
            m_context.runtime().showAlert("Alert", messageOf(parsed, UNUSABLE_TEXT), { "OK" });
            return;
        }
        m_maxRound = m_maxRound.value_or(0) + 1;
        std::optional<std::string> gameID = m_gameID;
        cleanUp(false);
        initialize(gameID, nlohmann::json());
        m_listHelper->stopSpinner();
        handleIsItMyTurnResponse(reply.body);
    });
}

// ---- Browsing rounds and moving on.

void GameScreen1::transitionToRound(int round)
{
    m_listHelper->startSpinner(m_view);
    slideOut([this, round] { drawScreen(m_gameID, round); });
}

void GameScreen1::slideOut(std::function<void()> then)
{
    platform::Runtime& runtime = m_context.runtime();
    platform::TransitionTarget target;
    target.x = -runtime.contentSize().width;
    target.y = 0;
    target.alpha = 1;
    m_transitions.push_back(runtime.transitionTo(m_view, target, SLIDE_MS, [this, then = std::move(then)] {
        m_view->setX(0);
        then();
    }));
}

void GameScreen1::onNext()
{
    auto next = m_displayObjects.find("Next");
    if (next == m_displayObjects.end() || !next->second->isVisible())
        return;
    if (m_game && m_game->whoseTurn() == GAME_DONE)
        incrementRound();
    transitionToNextGame();
}

void GameScreen1::incrementRound()
{
    const State& state = m_context.state();
    m_listHelper->startSpinner(m_view);
    long long rounds = roundNumber(field(m_howToScore, "m_rounds")).value_or(0);
    FormBody body;
    body.add("gameID", m_gameID.value_or(""))
        .add("playerID", playerID())
        .add("roundID", static_cast<int64_t>(rounds + 1))
        .add("key", state.m_key)
        .add("version", state.m_version);
    post("incrementRound.php", body, [this](const platform::HttpReply&) {
        if (m_listHelper)
            m_listHelper->stopSpinner();
    });
}

void GameScreen1::transitionToNextGame()
{
    if (std::optional<NextGameEntry> entry = m_gameIDList.getNextGame()) {
        m_listHelper->startSpinner(m_view);
        slideOut([this, entry = *entry] {
            m_maxRound = roundNumber(entry.roundID);
            drawScreen(entry.gameID, entry.roundID);
        });
        return;
    }
    platform::Runtime& runtime = m_context.runtime();
    if (runtime.random().between(1, 3) == 1 && m_context.state().m_adManager)
        m_context.state().m_adManager->showBigAd();
    if (m_reloaded) {
        onBack();
        return;
    }
    cleanUp(false);
    initialize(std::nullopt, nlohmann::json());
    if (m_background)
        m_background->toFront();
    calculateMeasurements();
    m_listHelper->addBackButton(m_view, "Back", [this] { onBack(); });
    m_listHelper->startSpinner(m_view);
    loadNewGames();
}

void GameScreen1::loadNewGames()
{
    FormBody body;
    body.add("playerID", playerID()).add("key", m_context.state().m_key);
    post("getListOfGames.php", body, [this](const platform::HttpReply& reply) {
        if (!m_listHelper)
            return;
        m_listHelper->stopSpinner();
        m_reloaded = true;
        m_gameIDList = NextGameQueue::fromListReply(reply.body);
        transitionToNextGame();
    });
}

// ---- The menu.

void GameScreen1::onMore()
{
    if (!m_menu) {
        createMenu();
        return;
    }
    if (m_menu->isVisible()) {
        hideMenu();
        return;
    }
    m_menu->setVisible(true);
    m_menu->toFront();
}

void GameScreen1::createMenu()
{
    auto options = m_listHelper->button();
    if (!options || !m_game)
        return;
    const Measurements& chrome = m_listHelper->getMeasurements();
    platform::Display& display = m_context.runtime().display();
    m_giveUpQuestion = m_game->isWinning(playerID()) ? FORFEIT_QUESTION : GIVE_UP_QUESTION;
    m_menu = display.newGroup(m_view);
    m_displayObjects["menu"] = m_menu;
    struct Entry {
        const char* label;
        std::function<void()> action;
    };
    std::vector<Entry> entries { { "Sort Hand", [this] { sortHand(); hideMenu(); } },
        { "Scoring", [this] { onScoring(); } } };
    if (m_game->gameState() != GAME_DONE)
        entries.push_back({ "Give Up", [this] { onGiveUp(); } });
    bool chat = m_game->whosTurn().has_value();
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
        button->setPosition(right - chrome.menuWidth, bottom + static_cast<double>(k) * height);
        button->onPress = [action = entries[k].action](const platform::ButtonEvent&) { action(); };
        m_menu->insert(button);
        if (std::string(entries[k].label) == "Chat") {
            m_listHelper->drawChatNotifier(m_menu, right - 4, bottom + static_cast<double>(k) * height + 4,
                platform::ReferencePoint::TopRight, unreadCount());
        }
    }
}

void GameScreen1::hideMenu()
{
    if (m_menu)
        m_menu->setVisible(false);
}

void GameScreen1::sortHand()
{
    m_sortBy = (m_sortBy + 1) % 2;
    const TarrowindHand* hand = myHand();
    if (!hand || !m_dealtCards)
        return;
    m_dealtCards->redrawPlayableCards(hand->getPlayableCards(), m_sortBy == 0 ? CardOrder::VALUE : CardOrder::SUIT);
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
        if (result.action == platform::AlertAction::Clicked && result.index == 1)
            onResign();
    };
    runtime.showAlert("Alert", m_giveUpQuestion, { "No", "Yes" }, runtime.bindToVisit(std::move(answer)));
}

void GameScreen1::onResign()
{
    const State& state = m_context.state();
    if (m_listHelper)
        m_listHelper->startSpinner(m_view);
    FormBody body;
    body.add("gameID", m_gameID.value_or(""))
        .add("key", state.m_key)
        .add("playerID", playerID())
        .add("quit", "true")
        .add("version", state.m_version);
    post("declineGame.php", body, [this](const platform::HttpReply&) { onBack(); });
}

void GameScreen1::onScoring()
{
    track("Game Screen View Scoring");
    nlohmann::json params = { { "scoring", m_scoringRules }, { "name", "Scoring" }, { "back", GAME_SCREEN_SCENE },
        { "roundID", m_roundID } };
    if (m_gameID)
        params["gameID"] = *m_gameID;
    m_context.runtime().gotoScene(RULES_SCENE, platform::SceneOptions { .params = params });
}

void GameScreen1::onChat()
{
    track("Chat From GameScreen");
    nlohmann::json params = { { "chatPlayerID", m_opponentID }, { "alias", aliasOf(m_opponentID) },
        { "back", GAME_SCREEN_SCENE }, { "roundID", m_roundID } };
    if (m_gameID)
        params["gameID"] = *m_gameID;
    m_context.runtime().gotoScene(CHAT_SCENE, platform::SceneOptions { .params = params });
}

void GameScreen1::onBack()
{
    m_context.runtime().gotoScene(LIST_OF_GAMES_SCENE);
}

// ---- Requests.

void GameScreen1::post(const std::string& script, FormBody body, std::function<void(const platform::HttpReply&)> listener)
{
    std::string url = m_context.scriptUrl(script);
    track(url);
    m_context.requests().requestWithRetry(url, "POST", std::move(listener), RequestParams { .body = std::move(body) });
}

void GameScreen1::track(const std::string& text)
{
    if (m_context.state().m_analytics)
        m_context.state().m_analytics->track(text);
}

// ---- Clean-up.

void GameScreen1::cleanUp(bool final)
{
    platform::Runtime& runtime = m_context.runtime();
    cancelAllTimers();
    for (const auto& transition : m_transitions) {
        if (runtime.transitions().isRunning(transition))
            runtime.cancelTransition(transition);
    }
    m_transitions.clear();
    if (m_view && !final)
        m_view->setX(0);
    if (m_dealtCards)
        m_dealtCards->removeAll();
    for (const auto& image : m_cardObjects)
        image->removeSelf();
    if (!final) {
        for (const auto& [name, object] : m_displayObjects)
            object->removeSelf();
        if (m_jokerPicker)
            m_jokerPicker->removeSelf();
    }
    for (const auto& [id, group] : m_playerGroups)
        group->removeSelf();
    if (m_deckImages)
        m_deckImages->cleanup();
    if (m_listHelper)
        m_listHelper->cleanup();

    m_game.reset();
    m_playerGroups.clear();
    m_displayObjects.clear();
    m_cardObjects.clear();
    m_dealtCards.reset();
    m_jokerPicker.reset();
    m_menu.reset();
    m_scoringRules.clear();
    m_howToScore = nlohmann::json::object();
    m_scoring.clear();
    m_aliases.clear();
    m_opponentID.clear();
    m_listHelper.reset();
    m_deckImages.reset();
    m_measurements = TableMeasurements {};
    m_reloaded = false;
    if (final) {
        m_gameIDList = NextGameQueue {};
        m_maxRound.reset();
        // The shake listener belongs to the visit, which the platform has ended by now.
        m_shakeListener = {};
        m_background.reset();
        m_view.reset();
    }
}

}
