/*
 * Plays games on the table screen and checks the outcome both on screen and in the server's own
 * state. The tests ask the server whose turn it is, open the game in that player's app and drag
 * the dealt cards by their codes, so they work whoever moves first and whatever is dealt. Only the
 * joker test fixes the deal. In each test the server is declared before the apps, so it is still
 * running when they are destroyed.
 */
#include "TableHarness.h"

#include "app/scripts/table/TableTexts.h"

namespace {

using tabletest::App;
using tabletest::Player;
using tabletest::Server;

// Returns the game state when there is one and otherwise the ID of the player to move. During play
// `m_gameState` is empty and Ann's ID may come back; after the last card it is "roundDone" or
// "gameDone". Missing data gives an empty string, which matches no player.
std::string whoseTurnOn(const Server& server, const Player& viewer, const std::string& gameID)
{
    nlohmann::json state = server.state(viewer, gameID);
    nlohmann::json game = nlohmann::json::parse(state.value("gameData", "{}"));
    std::string gameState = game.value("m_gameState", "");
    return gameState.empty() ? game.value("m_whosTurn", "") : gameState;
}

// Plays the round shown until it is scored: each mover opens the game afresh, as after the games list.
void playRound(const Server& server, App& a, App& b, const std::string& gameID, int round)
{
    // The limit turns a game that never ends into a failure instead of a hang.
    for (int turn = 0; turn < 40; ++turn) {
        std::string next = whoseTurnOn(server, a.player(), gameID);
        // Anything but one of the two IDs ends the round: a finished state, or an empty answer.
        if (next != a.player().playerID && next != b.player().playerID)
            return;
        App& mover = next == a.player().playerID ? a : b;
        mover.openGame(gameID, round);
        mover.playTurn();
        // An ASSERT that fails in `playTurn` returns from that method only; without this check the
        // loop would go on with a broken turn.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ADD_FAILURE() << "the round did not end";
}

// Asks for one given round, not the latest. The result is keyed by player ID, and is an empty
// object when the reply has no detail.
nlohmann::json scoreDetail(const Server& server, const Player& viewer, const std::string& gameID, int round)
{
    nlohmann::json state = server.state(viewer, gameID, round);
    return nlohmann::json::parse(state.value("scoreDetail", "{}"));
}

bool drawsPicture(platform::TestDriver& driver, const std::string& file)
{
    return driver.dump().find(file) != std::string::npos;
}

size_t requestsTo(platform::TestDriver& driver, const std::string& script)
{
    size_t count = 0;
    // The slash before the script's name makes the whole last part of the path match, so a longer
    // name with the same ending isn't counted.
    for (const auto& request : driver.requests())
        count += request.url.ends_with("/" + script) ? 1 : 0;
    return count;
}

// Follows one game through both rounds: round 1 scored, round 2 dealt, the game finished, round 1
// looked at again, and the game left for the games list. The request counts at the end show that
// the buttons each caused one request.
TEST(TablePlay, TwoPlayersPlayAWholeGameOfTwoRoundsAndBrowseBack)
{
    Server server;
    Player ann = server.createGuest("Ann Lee");
    Player bob = server.createGuest("Bob");
    std::string gameID = server.startGame(ann, bob, tabletest::builtInRules("Default", 2));
    App a(server, ann);
    App b(server, bob);

    a.openGame(gameID, 1);
    EXPECT_TRUE(a.driver().isShowing("Round 1 of 2"));
    a.driver().screenshot(tabletest::artifact("table_first_turn.png"));
    playRound(server, a, b, gameID, 1);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // Both see the server's chips for the scored round, and either may deal.
    nlohmann::json detail = scoreDetail(server, ann, gameID, 1);
    for (App* app : { &a, &b }) {
        app->openGame(gameID, 1);
        EXPECT_EQ(app->whoseTurn(), "roundDone");
        EXPECT_TRUE(app->isShown("Deal"));
        EXPECT_FALSE(app->isShown("Next"));
        for (const Player& player : { ann, bob }) {
            // The expected total comes from the server and is formatted by the app's own
            // `valueText`, so the check compares the shown chips with the server's score without
            // computing a score here.
            std::string total = app::valueText(detail[player.playerID]["roundFinal"]);
            EXPECT_TRUE(app->driver().isShowing(total)) << total;
        }
        EXPECT_TRUE(drawsPicture(app->driver(), "green_chip.png") || drawsPicture(app->driver(), "red_chip.png"));
    }
    b.driver().screenshot(tabletest::artifact("table_round_scored.png"));

    // Two quick presses deal once.
    auto deal = b.driver().find("Deal");
    ASSERT_TRUE(deal && deal->isVisible);
    ASSERT_TRUE(b.driver().tapAt(deal->bounds.centerX(), deal->bounds.centerY()));
    // The result of the second tap isn't checked, because the button may already be out of reach;
    // the request count below is what matters.
    b.driver().tapAt(deal->bounds.centerX(), deal->bounds.centerY());
    b.settle();
    EXPECT_TRUE(b.driver().isShowing("Round 2 of 2"));
    EXPECT_EQ(b.table()->maxRound(), 2);
    EXPECT_EQ(requestsTo(b.driver(), "dealNewRound.php"), 1u);

    playRound(server, a, b, gameID, 2);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    a.openGame(gameID, 2);
    EXPECT_EQ(a.whoseTurn(), "gameDone");
    // The deal isn't fixed in this test, so a win and a tie are both accepted.
    EXPECT_TRUE(a.driver().isShowing("is the winner!") || a.driver().isShowing("ended in a tie."));
    EXPECT_TRUE(a.isShown("Next"));
    a.driver().screenshot(tabletest::artifact("table_game_done.png"));

    // The stepper slides back to round 1, which shows its own chips and neither Deal nor Next.
    ASSERT_TRUE(a.driver().tap("-"));
    a.settle();
    EXPECT_TRUE(a.driver().isShowing("Round 1 of 2"));
    EXPECT_FALSE(a.isShown("Deal"));
    EXPECT_FALSE(a.isShown("Next"));
    // Browsing back changes the round shown but not the highest round reached.
    EXPECT_EQ(a.table()->maxRound(), 2);
    // The slide has finished with the view back at its resting position.
    EXPECT_EQ(a.driver().runtime().scenes().getScene(app::GAME_SCREEN_SCENE)->view()->x(), 0);
    // Taken from the round 1 detail fetched before round 2 was dealt.
    std::string firstTotal = app::valueText(detail[ann.playerID]["roundFinal"]);
    EXPECT_TRUE(a.driver().isShowing(firstTotal));
    a.driver().screenshot(tabletest::artifact("table_browsed_round.png"));

    // Next on the finished game moves on past it, reloads the empty queue and reaches the games list.
    ASSERT_TRUE(a.driver().tap("+"));
    // Round 1 shows no Next, so the stepper has to return to round 2 first.
    a.settle();
    ASSERT_TRUE(a.driver().tap("Next"));
    a.settle();
    EXPECT_EQ(requestsTo(a.driver(), "incrementRound.php"), 1u);
    EXPECT_EQ(requestsTo(a.driver(), "getListOfGames.php"), 1u);
    EXPECT_EQ(a.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

// Two opening turns of five cards come first, one for each player, so that the third turn is the
// first to deal three cards and ask for a discard.
TEST(TablePlay, APineappleTurnNeedsItsDiscardBeforeDone)
{
    Server server;
    Player ann = server.createGuest("Ann");
    Player bob = server.createGuest("Bob");
    std::string gameID = server.startGame(ann, bob, tabletest::builtInRules("Pineapple", 1));
    App a(server, ann);
    App b(server, bob);
    // First turns deal five cards and need no discard place.
    for (int turn = 0; turn < 2; ++turn) {
        App& mover = whoseTurnOn(server, ann, gameID) == ann.playerID ? a : b;
        mover.openGame(gameID, 1);
        EXPECT_FALSE(mover.isShown("discard"));
        mover.playTurn();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    App& mover = whoseTurnOn(server, ann, gameID) == ann.playerID ? a : b;
    mover.openGame(gameID, 1);
    auto screen = mover.table();
    std::vector<std::string> dealt = screen->game()->getPlayerHand(mover.player().playerID)->getPlayableCards();
    ASSERT_EQ(dealt.size(), 3u);
    ASSERT_TRUE(mover.isShown("discard"));
    const app::CardPlacement& placement = screen->dealtCards()->placement();
    // Puts all three cards into the rows on purpose. The rows still have room, so the drags
    // succeed, yet the turn must not count as complete.
    for (size_t i = 0; i < 3; ++i) {
        const auto& places = placement.rowPlaces();
        auto free = std::find_if(places.rbegin(), places.rend(), [](const app::TargetLocation& p) { return p.isFree(); });
        ASSERT_TRUE(mover.driver().drag(dealt[i], free->x + free->width / 2, free->y + free->height / 2));
    }
    EXPECT_FALSE(mover.isShown("Done")) << "three cards in rows and none discarded";
    // Lifting the last card back out and onto the discard place completes the turn.
    const app::TargetLocation& discard = *placement.discardPlace();
    ASSERT_TRUE(mover.driver().drag(dealt[2], discard.x + discard.width / 2, discard.y + discard.height / 2));
    EXPECT_TRUE(mover.isShown("Done"));
    mover.driver().screenshot(tabletest::artifact("table_pineapple_discard.png"));
    ASSERT_TRUE(mover.driver().tap("Done"));
    mover.settle();

    nlohmann::json state = server.state(mover.player(), gameID);
    // The hand is JSON text inside the game data, which is itself JSON text inside the reply,
    // hence the two parses.
    nlohmann::json hand = nlohmann::json::parse(
        nlohmann::json::parse(state["gameData"].get<std::string>())["m_playerHands"][mover.player().playerID].get<std::string>());
    EXPECT_EQ(hand.value("m_discard", ""), dealt[2]);
}

// Plays until some player's completed board holds the joker, then picks a card for it and checks
// that the server stored that card.
TEST(TablePlay, AJokerOnACompletedBoardTakesThePickedCard)
{
    // With this seed the joker is among the first 26 cards of the deck, early enough to be dealt
    // in the single round played.
    Server server(tabletest::seedDealingJokerWithin(26));
    Player ann = server.createGuest("Ann");
    Player bob = server.createGuest("Bob");
    // The space at the end belongs to the set's name; `builtInRules` compares names exactly.
    nlohmann::json rules = nlohmann::json::parse(tabletest::builtInRules("Wild Joker ", 1));
    rules["m_fantasyLand"] = false;
    std::string gameID = server.startGame(ann, bob, rules.dump());
    App a(server, ann);
    App b(server, bob);
    bool picked = false;
    for (int turn = 0; turn < 30 && !picked; ++turn) {
        std::string next = whoseTurnOn(server, ann, gameID);
        // Ends the loop without a pick, which the check after the loop reports.
        if (next != ann.playerID && next != bob.playerID)
            break;
        App& mover = next == ann.playerID ? a : b;
        mover.openGame(gameID, 1);
        auto screen = mover.table();
        const app::TarrowindHand* hand = screen->game()->getPlayerHand(mover.player().playerID);
        std::vector<std::string> dealt = hand->getPlayableCards();
        const app::CardPlacement& placement = screen->dealtCards()->placement();
        for (const std::string& code : dealt) {
            const auto& places = placement.rowPlaces();
            auto free = std::find_if(places.rbegin(), places.rend(), [](const app::TargetLocation& p) { return p.isFree(); });
            ASSERT_TRUE(mover.driver().drag(code, free->x + free->width / 2, free->y + free->height / 2));
        }
        ASSERT_TRUE(mover.driver().tap("Done"));
        mover.settle();
        // Without a joker to settle, Done simply ends the turn, and the next mover is asked for.
        if (!mover.isShown("Confirm"))
            continue;
        // Preset to "AH"; one step down the values gives the king, suit 4 gives clubs.
        auto values = mover.driver().find("valueStepper");
        ASSERT_TRUE(values);
        // Tapping 5 in from the left edge lowers the value, from ace to king; the suit stays
        // hearts.
        ASSERT_TRUE(mover.driver().tapAt(values->bounds.left + 5, (values->bounds.top + values->bounds.bottom) / 2));
        EXPECT_EQ(mover.table()->jokerPicker()->code(), "KH");
        auto suits = mover.driver().find("suitStepper");
        // Tapping near the right edge raises the suit; three steps from hearts, the first, reach
        // clubs, the fourth.
        for (int step = 0; step < 3; ++step)
            ASSERT_TRUE(mover.driver().tapAt(suits->bounds.right - 5, (suits->bounds.top + suits->bounds.bottom) / 2));
        EXPECT_EQ(mover.table()->jokerPicker()->code(), "KC");
        mover.driver().screenshot(tabletest::artifact("table_joker_picker.png"));
        ASSERT_TRUE(mover.driver().tap("Confirm"));
        mover.settle();
        nlohmann::json state = server.state(mover.player(), gameID);
        nlohmann::json game = nlohmann::json::parse(state["gameData"].get<std::string>());
        nlohmann::json seen = nlohmann::json::parse(game["m_playerHands"][mover.player().playerID].get<std::string>());
        EXPECT_EQ(seen.value("m_jokerValue", ""), "KC");
        picked = true;
    }
    EXPECT_TRUE(picked) << "no completed board held the joker";
}

TEST(TablePlay, AGameAgainstTheComputerIsPlayedToItsEnd)
{
    Server server;
    Player ann = server.createGuest("Ann");
    // The opponent is named by the ID "computer", and nobody confirms the game: it is playable as
    // soon as it is created.
    std::string gameID = server.createGame(ann, "computer", tabletest::builtInRules("Default", 1));
    App a(server, ann);
    // The computer has no app here. After Ann's turn the server is expected to name her again or
    // to report the end; if neither happens, the loop stops and the "gameDone" check below fails.
    for (int turn = 0; turn < 20 && whoseTurnOn(server, ann, gameID) == ann.playerID; ++turn) {
        a.openGame(gameID, 1);
        a.playTurn();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    a.openGame(gameID, 1);
    EXPECT_EQ(a.whoseTurn(), "gameDone");
    EXPECT_TRUE(a.driver().isShowing("Computer"));
    EXPECT_TRUE(a.isShown("Next"));
}

TEST(TablePlay, GivingUpEndsTheGameForBoth)
{
    Server server;
    Player ann = server.createGuest("Ann");
    Player bob = server.createGuest("Bob");
    std::string gameID = server.startGame(ann, bob, tabletest::builtInRules("Default", 2));
    App a(server, ann);
    a.openGame(gameID, 1);
    ASSERT_TRUE(a.driver().tap("options"));
    ASSERT_TRUE(a.driver().tap("Give Up"));
    // Give Up only asks at first; the game ends once the question is answered with Yes.
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->message, app::GameScreen1::GIVE_UP_QUESTION);
    ASSERT_TRUE(a.driver().pressAlert("Yes"));
    a.settle();
    EXPECT_EQ(a.driver().scene(), app::LIST_OF_GAMES_SCENE);
    // Read with Bob's session, so the end is confirmed for the player who did nothing.
    EXPECT_EQ(whoseTurnOn(server, bob, gameID), "gameDone");

    App b(server, bob);
    b.openGame(gameID, 1);
    EXPECT_EQ(b.driver().findAll("QUIT").size(), 2u);
    EXPECT_TRUE(b.driver().isShowing("is the winner!"));
    b.driver().screenshot(tabletest::artifact("table_given_up.png"));
}

// The opponent gives up while the player has five cards dealt: the finished game shows none of them and takes
// no placement; moved on from and opened again with the round after the last (as the list of all games opens
// it), it shows the last round, finished, with the way on and no stepper past it.
TEST(TablePlay, AGameGivenUpMidTurnShowsNoDealtCardsAndOpensAgainAtItsLastRound)
{
    Server server;
    Player ann = server.createGuest("Ann");
    Player bob = server.createGuest("Bob");
    std::string gameID = server.startGame(ann, bob, tabletest::builtInRules("Default", 2));
    App a(server, ann);
    a.openGame(gameID, 1);
    // The rest of the test needs Ann to be in mid-turn with cards in hand, so the creator moving
    // first is asserted and not assumed.
    ASSERT_EQ(a.whoseTurn(), ann.playerID);
    std::vector<std::string> dealt = a.table()->game()->getPlayerHand(ann.playerID)->getPlayableCards();
    ASSERT_EQ(dealt.size(), 5u);
    // Bob gives up by a direct request, without an app, while Ann's table still shows the game as
    // running.
    nlohmann::json quit = server.postAs(bob, "declineGame.php", { { "gameID", gameID }, { "playerID", bob.playerID }, { "quit", "true" } });
    ASSERT_EQ(quit.value("result", nlohmann::json()), true) << quit.dump();

    // Opening the game again fetches the state in which Bob has quit.
    a.openGame(gameID, 1);
    ASSERT_EQ(a.whoseTurn(), "gameDone");
    EXPECT_TRUE(a.driver().isShowing("is the winner!"));
    for (const std::string& card : dealt)
        EXPECT_FALSE(a.isShown(card)) << card;
    EXPECT_TRUE(a.table()->dealtCards()->placement().placements().empty());
    auto next = a.driver().find("Next");
    ASSERT_TRUE(next && next->isVisible);
    // Two quick presses on the arrow, before the table slides away.
    a.driver().tapAt(next->bounds.centerX(), next->bounds.centerY());
    // Left unchecked, as the first press may already have taken the arrow away.
    a.driver().tapAt(next->bounds.centerX(), next->bounds.centerY());
    a.settle();
    EXPECT_EQ(requestsTo(a.driver(), "incrementRound.php"), 1u) << "one press, one move on";

    // From the list of all games, as a player opens it once moved on.
    ASSERT_EQ(a.driver().scene(), app::LIST_OF_GAMES_SCENE);
    ASSERT_TRUE(a.driver().tap("See all of your games")) << a.driver().lastError();
    a.settle();
    ASSERT_TRUE(a.driver().tap("vs Bob")) << a.driver().lastError();
    a.settle();
    ASSERT_EQ(a.driver().scene(), app::GAME_SCREEN_SCENE);
    std::string asked;
    // Keeps the body of the last matching request, since the earlier openings of the game asked
    // the same script.
    for (const auto& request : a.driver().requests())
        asked = request.url.ends_with("/isItMyTurn.php") ? request.body : asked;
    EXPECT_NE(asked.find("roundID=3"), std::string::npos) << "the list opens the round after the last: " << asked;
    ASSERT_EQ(a.whoseTurn(), "gameDone");
    // The rules allow two rounds, but the game stopped in the first, so round 1 is its last. The
    // request for round 3 has to end up there.
    EXPECT_EQ(a.table()->roundID(), 1);
    EXPECT_EQ(a.table()->maxRound(), 1);
    EXPECT_TRUE(a.driver().isShowing("Round 1 of 2"));
    EXPECT_TRUE(a.isShown("Next"));
    EXPECT_FALSE(a.driver().find("+"));
}

}
